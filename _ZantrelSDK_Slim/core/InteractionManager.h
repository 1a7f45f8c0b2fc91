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
    /// Set in the scene.
    engine::Ref<RateUsPopUp> RateUsPopup;

    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim
