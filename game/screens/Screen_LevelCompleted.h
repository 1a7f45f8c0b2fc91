#pragma once
// Screen_LevelCompleted: the transition after a won level. Opened one second after the win, it
// plays its opening at once, holds for GameConfig's ScreenTransitionDuration with the confetti
// on, plays its closing and closes itself 0.75 s later; it never waits for input. The next level
// is set up behind it meanwhile (the level reset 0.6 s after opening stops every tween, the
// opening's included, where it stands).

#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class Transform;
class UiRect;
}  // namespace engine

class Screen_LevelCompleted : public ZantrelSDKSlim::MenuManagerV1::MenuScreenBase {
    DW_COMPONENT(Screen_LevelCompleted, "Screen_LevelCompleted")

public:
    void OnEnabled() override;
    void OnDisabled() override;
    /// The timed part of the transition.
    engine::Routine waitForSec();

    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::UiRect> m_BottomPanel;
    engine::Ref<engine::UiRect> m_CircularMotionPanelPrevious;
    engine::Ref<engine::UiRect> m_CircularMotionPanelActive;
    engine::Ref<engine::UiRect> m_TopPanel;
    engine::Ref<engine::UiRect> m_SidedPanel;
    engine::Ref<engine::UiRect> m_SidedPanelTop;
    engine::Ref<engine::UiRect> m_SidedPanelBottom;
    engine::Ref<engine::UiRect> m_Text;
    engine::Ref<engine::Transform> m_ConfettiParticle;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Image> m_Image2;
};
