#pragma once
// Screen_Welcome: the start screen. Its tap-to-start button begins the first level of a launch
// and closes the screen inside the click, so a second click cannot reach it: hiding the screen
// drops the button's listeners.

#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class Screen_Welcome : public ZantrelSDKSlim::MenuManagerV1::MenuScreenBase {
    DW_COMPONENT(Screen_Welcome, "Screen_Welcome")

public:
    engine::Ref<engine::Button> TapToStart;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnTapToStart();

    void Visit(engine::FieldVisitor& v) override;
};
