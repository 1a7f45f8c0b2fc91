/*
 * Watches how near the discs come to a prop and sets off its explosion. OnStarted collects the
 * discs, and OnFrame tests them until HasExploded is set.
 */
#include "game/gameplay/ProximityExplosion.h"

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/gameplay/PlayerHandler.h"

void ProximityExplosion::OnStarted() {
    // The discs live in the game scene for as long as the level's props do.
    for (PlayerHandler* disc : GetWorld().FindObjectsOfType<PlayerHandler>())
        m_Discs.emplace_back(disc);
}

void ProximityExplosion::OnFrame() {
    if (HasExploded) return;
    const engine::Vec3 here = GetTransform()->Position();
    for (const auto& ref : m_Discs) {
        PlayerHandler* disc = ref.Get();
        if (!disc) continue;
        engine::Vec3 d = disc->GetTransform()->Position() - here;
        // Squared lengths are compared, which spares a square root: offsets of 1 and 1 give 2,
        // inside 1.5 * 1.5 = 2.25.
        if (d.x * d.x + d.z * d.z > TriggerDistance * TriggerDistance) continue;
        // Set before the component lookup, so a prop without an ExplodingObjectBase stops testing
        // too.
        HasExploded = true;
        if (auto* exploding = GetComponent<ZantrelSDKSlim::ExplodingObjectBase>())
            exploding->Explode(here + BlastOffset);
        return;
    }
}

void ProximityExplosion::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "TriggerDistance", TriggerDistance);
    engine::Field(v, "BlastOffset", BlastOffset);
    engine::Field(v, "HasExploded", HasExploded);
}
