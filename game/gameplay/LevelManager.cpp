/*
 * Swaps the level under the manager when a UI action asks for it, choosing the template by the
 * stored level number.
 */
#include "game/gameplay/LevelManager.h"

#include <string>

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"

void LevelManager::levelChange() {
    engine::World& world = GetWorld();
    // The old level goes before the new one is looked up, so when no template is found the manager
    // is left without a level.
    if (engine::SceneObject* level = currentLevel.Get()) world.Destroy(level);
    currentLevel.Reset();

    auto* store = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::StorageManager>::Instance();
    // The remainder wraps the stored number over the cycle: 6 picks entry 2. A negative number
    // stays negative under %, so the range check below tests both ends.
    const int entry = (store ? store->CurrentLevel() : 0) % k_LevelCycle;
    engine::Template* level =
        entry >= 0 && entry < static_cast<int>(Levels.size()) ? Levels[entry].Get() : nullptr;
    if (!level) {
        world.GetLog().Error("LevelManager: Levels has no level " + std::to_string(entry));
        return;
    }
    currentLevel = engine::Instantiate(*level, GetTransform());
}

bool LevelManager::OnUiAction(std::string_view action) {
    if (action != "levelChange") return false;
    levelChange();
    return true;
}

void LevelManager::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "Levels", Levels);
    engine::Field(v, "currentLevel", currentLevel);
}
