#pragma once
// ExtendedButton: a button that also reports the moment a pointer goes down on it and the moment
// the press ends. Each report follows the button's own handling of the pointer; clicks are the
// button's, unchanged.

#include "engine/core/Event.h"
#include "engine/ui/Controls.h"

namespace ZantrelSDKSlim {

class ExtendedButton : public engine::Button {
    DW_COMPONENT(ExtendedButton, "ZantrelSDKSlim.ExtendedButton")

public:
    ExtendedButton();

    /// Raised on every pointer down the button gets; starts with a handler that does nothing.
    engine::Event<> onDown;
    /// Raised on every pointer up the button gets; starts with a handler that does nothing.
    engine::Event<> onUp;

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;
};

}  // namespace ZantrelSDKSlim
