#pragma once
// LevelTally: counts the level ends of a run from the lifecycle events, a win on
// OnLevelCompleted and a loss on OnLevelFailedNoContinue (the only way this game loses).
//
// The events are static and outlive any world: the tally listens from construction to
// destruction, so keep one per run.

#include <functional>

#include "engine/core/Event.h"

class LevelTally {
public:
    LevelTally();
    ~LevelTally();
    LevelTally(const LevelTally&) = delete;
    LevelTally& operator=(const LevelTally&) = delete;

    int Won() const { return m_Won; }
    int Lost() const { return m_Lost; }
    int Ended() const { return m_Won + m_Lost; }

    /// Called after each count, with true for a win.
    std::function<void(bool won)> OnLevelEnded;

private:
    void Count(bool won);

    int m_Won = 0;
    int m_Lost = 0;
    engine::EventToken m_Completed;
    engine::EventToken m_Failed;
};
