/*
 * Passes a tap to the disc pair and polls the debug keys once a frame. Level keys change the
 * stored level first and then restart the game; without a store they only restart it.
 */
#include "game/screens/InputManager.h"

#include <algorithm>

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"

namespace ZantrelSDKSlim {

void InputManager::InputDown() {
    if (eventHandler* pair = eventHandlerSC.Get()) pair->SwitchDestination();
}

void InputManager::OnFrame() {
    const engine::Input* input = GetWorld().Services().Get<engine::Input>();
    if (!input) return;
    using engine::Key;
    const bool reload = input->KeyPressedThisFrame(Key::R);
    const bool up = input->KeyPressedThisFrame(Key::E);
    const bool down = input->KeyPressedThisFrame(Key::Q);
    if (!reload && !up && !down) return;

    GameManager* game = Singleton<GameManager>::Instance();
    StorageManager* store = Singleton<StorageManager>::Instance();
    if (!game) return;
    if (reload) {
        if (input->KeyHeld(Key::LeftShift))
            game->ResetLevel();
        else
            game->ResetGame();
    }
    // Clamping before adding caps the result at k_LastLevel: from k_LastLevel, min gives
    // k_LastLevel - 1 and adding 1 returns to k_LastLevel.
    if (up) {
        if (store)
            store->SetCurrentLevel(std::min(store->CurrentLevel(), GameManager::k_LastLevel - 1) +
                                   1);
        game->ResetGame();
    }
    // Not an else: with E in the same frame, this reads the level E has just stored, and ResetGame
    // is called twice. From 0, max(-1, 0) stays 0.
    if (down) {
        if (store) store->SetCurrentLevel(std::max(store->CurrentLevel() - 1, 0));
        game->ResetGame();
    }
}

void InputManager::Visit(engine::FieldVisitor& v) {
    Singleton<InputManager>::Visit(v);
    engine::Field(v, "eventHandlerSC", eventHandlerSC);
}

}  // namespace ZantrelSDKSlim
