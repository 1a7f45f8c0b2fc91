#pragma once
// Restart buttons: a click reloads the current level through the game manager's ResetLevel (the
// stored level moves on only with a completion). The click handler joins the button each time
// the component is switched on and all the button's listeners go when it is switched off, so
// they never pile up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class NextLevelButtonHandler : public engine::Component {
    DW_COMPONENT(NextLevelButtonHandler, "NextLevelButtonHandler")

public:
    engine::Ref<engine::Button> ButtonB;

    void OnEnabled() override;
    void OnDisabled() override;
    void nextLevel();

    void Visit(engine::FieldVisitor& v) override;
};
