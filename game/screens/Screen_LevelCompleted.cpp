/*
 * Runs the won-level transition from a single routine: enabling the screen plays the opening and
 * starts waitForSec, which shows the confetti, holds, plays the closing, clears up and closes the
 * screen. Opening and closing are given the same panels, images and text, so both act on one set
 * of parts.
 */
#include "game/screens/Screen_LevelCompleted.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "game/config/GameConfig.h"
#include "game/screens/TransitionAnimation.h"

namespace {

// An empty reference is skipped, so a scene without confetti still runs the whole transition.
void SetShown(const engine::Ref<engine::Transform>& node, bool shown) {
    if (node) node->GetSceneObject()->SetActive(shown);
}

// Without a configuration asset the hold is 0, and the closing follows the opening with no set
// pause.
float HoldSeconds() {
    GameConfig* config = SingletonAsset<GameConfig>::Instance();
    return config ? config->GamePlay.ScreenTransitionDuration : 0.0f;
}

}  // namespace

void Screen_LevelCompleted::OnEnabled() {
    MenuScreenBase::OnEnabled();
    screens_detail::PlayOpening(
        GetWorld(),
        {m_CircularMotionPanelPrevious, m_CircularMotionPanelActive, m_Image, m_Image2, m_Text});
    StartRoutine(waitForSec());
}

void Screen_LevelCompleted::OnDisabled() {
    MenuScreenBase::OnDisabled();
}

// With a hold of 1 s, the closing starts at 1 s, confetti and text go at 1.1 s, and the screen
// closes at 1.1 + 0.65 = 1.75 s after enabling.
engine::Routine Screen_LevelCompleted::waitForSec() {
    SetShown(m_ConfettiParticle, true);
    co_await engine::WaitSeconds{HoldSeconds()};
    screens_detail::PlayClosing(
        GetWorld(),
        {m_CircularMotionPanelPrevious, m_CircularMotionPanelActive, m_Image, m_Image2, m_Text});
    co_await engine::WaitSeconds{0.1f};
    SetShown(m_ConfettiParticle, false);
    if (m_Text) m_Text->GetSceneObject()->SetActive(false);
    co_await engine::WaitSeconds{0.65f};
    Close();
}

void Screen_LevelCompleted::Visit(engine::FieldVisitor& v) {
    MenuScreenBase::Visit(v);
    engine::Field(v, "m_BottomPanel", m_BottomPanel);
    engine::Field(v, "m_CircularMotionPanelPrevious", m_CircularMotionPanelPrevious);
    engine::Field(v, "m_CircularMotionPanelActive", m_CircularMotionPanelActive);
    engine::Field(v, "m_TopPanel", m_TopPanel);
    engine::Field(v, "m_SidedPanel", m_SidedPanel);
    engine::Field(v, "m_SidedPanelTop", m_SidedPanelTop);
    engine::Field(v, "m_SidedPanelBottom", m_SidedPanelBottom);
    engine::Field(v, "m_Text", m_Text);
    engine::Field(v, "m_ConfettiParticle", m_ConfettiParticle);
    engine::Field(v, "m_Image", m_Image);
    engine::Field(v, "m_Image2", m_Image2);
}
