#pragma once
// PlayHint: the one rule of the game, shown to a new player on the first launch: from the
// welcome tap until the player has swapped the pivot twice (two taps that worked), the hint's
// object is shown over play; then it goes and does not come back in that launch. Later launches
// never show it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class eventHandler;
namespace ZantrelSDKSlim {
class GameManager;
}

class PlayHint : public engine::Component {
    DW_COMPONENT(PlayHint, "PlayHint")

public:
    /// Swaps after which the player knows the rule.
    static constexpr int k_SwapsToLearn = 2;

    /// The disc pair controller, whose swaps are counted; set in the scene.
    engine::Ref<eventHandler> m_Pair;
    /// What is shown (the hint's panel); set in the scene, inactive at start.
    engine::Ref<engine::SceneObject> m_Hint;

    /// Still to be learnt in this launch.
    bool Pending() const { return m_Pending; }

    void OnStarted() override;
    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    bool m_Pending = false;
};
