/*
 * Flips one channel's mute on a click and mirrors the result in a toggle image. The SoundManager
 * holds the state; this component keeps no copy, so Show reads it back after each click and on
 * each enable.
 */
#include "game/screens/MuteToggleButton.h"

#include "_ZantrelSDK_Slim/menus/ImageToggle.h"
#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "engine/ui/Controls.h"

void MuteToggleButton::OnEnabled() {
    if (m_Button) m_Button->ClickEvent().Add(this, &MuteToggleButton::OnClick);
    Show();
}

void MuteToggleButton::OnDisabled() {
    if (m_Button) m_Button->ClickEvent().Remove(this, &MuteToggleButton::OnClick);
}

void MuteToggleButton::OnClick() {
    auto* sound = ZantrelSDKSlim::SoundManager::Instance();
    if (!sound) return;
    if (m_Channel == eChannel::Music)
        sound->ToggleMusicMute();
    else
        sound->ToggleSFXMute();
    // Requested after the flip, so the manager already has the new mute setting.
    sound->PlayUIClickSound();
    Show();
}

void MuteToggleButton::Show() {
    auto* sound = ZantrelSDKSlim::SoundManager::Instance();
    if (!sound || !m_Toggle) return;
    const bool muted = m_Channel == eChannel::Music ? sound->IsMusicMuted() : sound->IsSFXMuted();
    // The image means audible, hence the inversion: muted true sets the toggle to false.
    m_Toggle->Set(!muted);
}

void MuteToggleButton::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_Channel", m_Channel);
    engine::Field(v, "m_Button", m_Button);
    engine::Field(v, "m_Toggle", m_Toggle);
}
