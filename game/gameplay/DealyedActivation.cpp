/*
 * Switches the object's children off and starts a routine that switches them on again in random
 * picks. The list of hidden children is shared by both steps: start fills it, each pick takes one
 * entry out, and the routine ends once it is empty.
 */
#include "game/gameplay/DealyedActivation.h"

#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void DealyedActivation::OnStarted() {
    childs.clear();
    for (engine::Transform* child : GetTransform()->Children())
        childs.push_back(child);
    for (const engine::Ref<engine::Transform>& child : childs)
        child->GetSceneObject()->SetActive(false);
    StartRoutine(Enable());
}

int DealyedActivation::BatchSize(float i_Delay, float i_FrameTime) {
    // Kept in double so that a huge product can be compared with the int limit before the cast,
    // which is undefined beyond it. A delay of 0.5 in a frame of 0.02 gives 25 frames and a batch
    // of 5000.
    constexpr double kMax = std::numeric_limits<int>::max();
    // A zero-length frame fits any delay without end: everything goes in one batch.
    if (!(i_FrameTime > 0)) return i_Delay > 0 ? std::numeric_limits<int>::max() : 1;
    const double frames = std::nearbyint(i_Delay / i_FrameTime);
    const double size = frames * k_BatchPerFrame;
    // A negative delay would give batches that reveal nothing, for ever.
    if (size < 1) return 1;
    return size >= kMax ? std::numeric_limits<int>::max() : static_cast<int>(size);
}

engine::Routine DealyedActivation::Enable() {
    engine::World& world = GetWorld();
    const int batch = BatchSize(delay, world.GetTime().DeltaTime());
    while (!childs.empty()) {
        co_await engine::WaitSeconds{delay};
        for (int i = 0; i < batch; ++i) {
            // Range and the index below need at least one entry, and a batch is often larger than
            // the list.
            if (childs.empty()) co_return;
            engine::Random& random = world.GetRandom();
            const int pick = random.Range(0, static_cast<int>(childs.size()));
            if (engine::Transform* child = childs[pick].Get())
                child->GetSceneObject()->SetActive(true);
            // Erased even when the reference was null, so the loop still reaches its end.
            childs.erase(childs.begin() + pick);
            random.SetSeed(random.Seed() + 1);
        }
    }
}

void DealyedActivation::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "delay", delay);
}
