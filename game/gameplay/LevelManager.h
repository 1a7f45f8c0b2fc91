#pragma once
// LevelManager: an alternative level switcher, called from the scene (a button's click action
// "levelChange"); the game's own flow does not use it. It swaps its child level for
// Levels[CurrentLevel mod 4].

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Template.h"
#include "engine/ui/Controls.h"

namespace engine {
class SceneObject;
}

class LevelManager : public engine::Component, public engine::UiActionReceiver {
    DW_COMPONENT(LevelManager, "LevelManager")

public:
    static constexpr int k_LevelCycle = 4;

    std::vector<engine::Ref<engine::Template>> Levels;
    /// The instantiated level, or none.
    engine::Ref<engine::SceneObject> currentLevel;

    /// Destroys the current level and instantiates Levels[CurrentLevel mod 4] under the manager.
    void levelChange();

    bool OnUiAction(std::string_view action) override;
    void Visit(engine::FieldVisitor& v) override;
};
