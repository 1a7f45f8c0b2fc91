#pragma once
// The disc pair as the level session sees it (GameManager's EventHandlerSC): whether the level
// that just ended was lost, and a reset to the start of the pair's timeline. The disc-pair
// controller (gameplay/eventHandler.h) implements it; the session holds the controller by it,
// so that the flow needs nothing of the gameplay, which builds on it.

#include <string_view>

class LevelPair {
public:
    /// The type that implements this, as load errors name it.
    static constexpr std::string_view kImplementedBy = "eventHandler";

    /// The last tap lost the level (the controller's IsGameOver).
    virtual bool IsLevelLost() const = 0;
    /// Back to the start of the pair's timeline: the entrance begins at once.
    virtual void ResetVariables() = 0;

protected:
    ~LevelPair() = default;
};
