/*
 * Spins an item each frame and lets it be collected once: Take sets isTaken, which turns later
 * calls away, then raises the count, starts the jump and schedules DestroyItem.
 */
#include "game/gameplay/FeverItemHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"

void FeverItemHandler::Take() {
    if (isTaken) return;
    isTaken = true;
    if (auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance())
        ++game->CollectedFeverItemCount;
    engine::tween::Tweens(GetWorld()).JumpTo(*GetTransform(), {5, 5, 5}, 2, 1, 1);
    // Destruction waits so that the jump can be seen; OnFrame keeps the item spinning meanwhile.
    InvokeDelayed(&FeverItemHandler::DestroyItem, 1.0f);
}

void FeverItemHandler::DestroyItem() {
    GetWorld().Destroy(GetSceneObject());
}

void FeverItemHandler::OnFrame() {
    GameConfig* config = GameConfig::Instance();
    if (!config) return;
    engine::Transform* t = GetTransform();
    // Turning about its own position changes only the rotation, and the frame time makes the speed
    // a rate per second.
    t->RotateAround(t->Position(), t->Forward(),
                    config->GamePlay.FeverItemRotationSpeed * GetWorld().GetTime().DeltaTime());
}

void FeverItemHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "isTaken", isTaken);
}
