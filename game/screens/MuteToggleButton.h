#pragma once
// MuteToggleButton: a button of the welcome screen that switches the music or the sound effects
// on and off through the SoundManager, and shows the switch with an ImageToggle (on = audible).
// The toggle shows the stored setting each time the button becomes active.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}
namespace ZantrelSDKSlim {
class ImageToggle;
}

class MuteToggleButton : public engine::Component {
    DW_COMPONENT(MuteToggleButton, "MuteToggleButton")

public:
    enum class eChannel { Music = 0, SFX = 1 };

    eChannel m_Channel = eChannel::Music;
    engine::Ref<engine::Button> m_Button;
    engine::Ref<ZantrelSDKSlim::ImageToggle> m_Toggle;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnClick();

    void Visit(engine::FieldVisitor& v) override;

private:
    void Show();
};
