#pragma once
// The rate-us popup as the parts that offer it see it: analytics asks it to consider each level
// loaded and completed. The popup (menus/RateUsPopUp.h) implements it, and the hub's
// InteractionManager holds the popup by it, so that the core and analytics need nothing of the
// menus, which build on them.

#include <string_view>

namespace ZantrelSDKSlim {

enum class ePopupMode : int;  // settings/PopupMode.h

class RateUsOffer {
public:
    /// The type that implements this, as load errors name it.
    static constexpr std::string_view kImplementedBy = "ZantrelSDKSlim.RateUsPopUp";

    /// Shows the popup when the level and the mode are the ones the settings choose.
    virtual void TryShowRateUsOnSpecificLevel(int i_LevelId, ePopupMode i_PopupMode) = 0;

protected:
    ~RateUsOffer() = default;
};

}  // namespace ZantrelSDKSlim
