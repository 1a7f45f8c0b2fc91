/*
 * Hooks both level-end events for the tally's lifetime; the callbacks capture this, so destruction
 * has to remove them.
 */
#include "app/LevelTally.h"

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"

using ZantrelSDKSlim::GameManagerV1::GameManagerBase;

LevelTally::LevelTally() {
    m_Completed = GameManagerBase::OnLevelCompleted().AddCallback([this] { Count(true); });
    m_Failed = GameManagerBase::OnLevelFailedNoContinue().AddCallback([this] { Count(false); });
}

LevelTally::~LevelTally() {
    GameManagerBase::OnLevelCompleted().Remove(m_Completed);
    GameManagerBase::OnLevelFailedNoContinue().Remove(m_Failed);
}

void LevelTally::Count(bool won) {
    (won ? m_Won : m_Lost) += 1;
    // The count comes first, so a listener reading Ended() finds this level included.
    if (OnLevelEnded) OnLevelEnded(won);
}
