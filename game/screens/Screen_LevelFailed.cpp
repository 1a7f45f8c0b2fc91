/*
 * Runs the lost-level transition on a timer: enabling the screen plays the opening and starts
 * waitForSec, which holds for the configured time, plays the closing, hides the text and closes
 * the screen. No input is read on the way.
 */
#include "game/screens/Screen_LevelFailed.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "game/config/GameConfig.h"
#include "game/screens/TransitionAnimation.h"

void Screen_LevelFailed::OnEnabled() {
    MenuScreenBase::OnEnabled();
    screens_detail::PlayOpening(
        GetWorld(),
        {m_CircularMotionPanelPrevious, m_CircularMotionPanelActive, m_Image, m_Image2, m_Text});
    StartRoutine(waitForSec());
}

void Screen_LevelFailed::OnDisabled() {
    MenuScreenBase::OnDisabled();
}

// The text stays 0.5 s into the closing, and the screen closes 0.65 s after that. With a hold of 1
// s: closing at 1 s, text hidden at 1.5 s, closed at 2.15 s. Without a configuration asset the
// hold is 0.
engine::Routine Screen_LevelFailed::waitForSec() {
    GameConfig* config = SingletonAsset<GameConfig>::Instance();
    co_await engine::WaitSeconds{config ? config->GamePlay.ScreenTransitionDuration : 0.0f};
    screens_detail::PlayClosing(
        GetWorld(),
        {m_CircularMotionPanelPrevious, m_CircularMotionPanelActive, m_Image, m_Image2, m_Text});
    co_await engine::WaitSeconds{0.5f};
    if (m_Text) m_Text->GetSceneObject()->SetActive(false);
    co_await engine::WaitSeconds{0.65f};
    Close();
}

void Screen_LevelFailed::Visit(engine::FieldVisitor& v) {
    MenuScreenBase::Visit(v);
    engine::Field(v, "TapToContinue", TapToContinue);
    engine::Field(v, "m_CircularMotionPanelPrevious", m_CircularMotionPanelPrevious);
    engine::Field(v, "m_CircularMotionPanelActive", m_CircularMotionPanelActive);
    engine::Field(v, "m_Image", m_Image);
    engine::Field(v, "m_Image2", m_Image2);
    engine::Field(v, "m_Text", m_Text);
}
