#pragma once
// The retry button: a click reloads the current level through the game manager's ResetLevel.
// Listeners are handled as NextLevelButtonHandler's are.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class FailedButtonHandler : public engine::Component {
    DW_COMPONENT(FailedButtonHandler, "FailedButtonHandler")

public:
    engine::Ref<engine::Button> ButtonB;

    void OnEnabled() override;
    void OnDisabled() override;
    void failedLevel();

    void Visit(engine::FieldVisitor& v) override;
};
