/*
 * Adds one to the game manager's capsule count at start, if there is a manager.
 */
#include "game/gameplay/CapsulePlaceholder.h"

#include "game/flow/GameManager.h"

void CapsulePlaceholder::OnStarted() {
    if (auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance())
        ++game->CapsuleCount;
}
