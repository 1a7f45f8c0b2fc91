/*
 * Raises its two events after the base button has handled the pointer, so handlers see the
 * button's state already updated by the base class.
 */
#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"

namespace ZantrelSDKSlim {

namespace {
void DoNothing() {}
}  // namespace

ExtendedButton::ExtendedButton() {
    onDown.Add(&DoNothing);
    onUp.Add(&DoNothing);
}

void ExtendedButton::OnPointerDown(const engine::PointerEventData& data) {
    Button::OnPointerDown(data);
    onDown.Raise();
}

void ExtendedButton::OnPointerUp(const engine::PointerEventData& data) {
    Button::OnPointerUp(data);
    onUp.Raise();
}

}  // namespace ZantrelSDKSlim
