#pragma once
// Screen_LevelFailed: the transition after a lost level; Screen_LevelCompleted's without the
// confetti and with a longer pause after the closing starts, so it closes itself
// ScreenTransitionDuration + 1.15 s after opening.

#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Image;
class UiRect;
}  // namespace engine

class Screen_LevelFailed : public ZantrelSDKSlim::MenuManagerV1::MenuScreenBase {
    DW_COMPONENT(Screen_LevelFailed, "Screen_LevelFailed")

public:
    /// Not read by any operation.
    engine::Ref<engine::Button> TapToContinue;

    void OnEnabled() override;
    void OnDisabled() override;
    /// The timed part of the transition.
    engine::Routine waitForSec();

    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::UiRect> m_CircularMotionPanelPrevious;
    engine::Ref<engine::UiRect> m_CircularMotionPanelActive;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Image> m_Image2;
    engine::Ref<engine::UiRect> m_Text;
};
