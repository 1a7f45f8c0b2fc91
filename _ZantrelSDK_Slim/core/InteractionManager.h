#pragma once
// InteractionManager: one of the hub's children; holds the rate-us popup for the parts that
// open it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZantrelSDKSlim {

class RateUsPopUp;

class InteractionManager : public engine::Component {
    DW_COMPONENT(InteractionManager, "ZantrelSDKSlim.InteractionManager")

public:
    /// Set in the scene; visited once the popup's type is part of the kit.
    engine::Ref<RateUsPopUp> RateUsPopup;
};

}  // namespace ZantrelSDKSlim
