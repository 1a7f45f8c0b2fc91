#pragma once
// What the game-state machine tells analytics at its lifecycle steps, each before it raises the
// step's event. The hub's analytics manager implements it; the state machine reaches it through
// the hub's Analytics reference, so that it needs nothing of analytics, which builds on it.

namespace ZantrelSDKSlim::GameManagerV1 {

class LevelAnalytics {
public:
    virtual void LevelLoaded() = 0;
    virtual void LevelStarted() = 0;
    virtual void LevelCompleted() = 0;
    /// The final failure only: a level that may still be continued reports nothing.
    virtual void LevelFailed() = 0;
    virtual void LevelContinued() = 0;

protected:
    ~LevelAnalytics() = default;
};

}  // namespace ZantrelSDKSlim::GameManagerV1
