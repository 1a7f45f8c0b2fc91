/*
 * Steps a particle effect and the effects below it by the physics time step. Play, OnCreated and
 * OnPhysicsStep each gather the effects afresh through Effects instead of keeping a list, so one
 * added below ps later is still found. With ps unset the list is empty and the loops do nothing.
 */
#include "_ZantrelSDK_Slim/effects/FixedTimeParticleSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

std::vector<engine::ParticleSystem*> FixedTimeParticleSystem::Effects() const {
    engine::ParticleSystem* root = ps.Get();
    if (!root) return {};
    return root->GetSceneObject()->GetComponentsInChildren<engine::ParticleSystem>(true);
}

void FixedTimeParticleSystem::OnCreated() {
    for (engine::ParticleSystem* effect : Effects())
        effect->ManualStep = true;
}

void FixedTimeParticleSystem::Play() {
    for (engine::ParticleSystem* effect : Effects()) {
        // Set again here for effects that joined, or a ps that was assigned, after OnCreated ran.
        effect->ManualStep = true;
        effect->Clear();
        effect->Play();
    }
    playing = true;
}

void FixedTimeParticleSystem::Stop() {
    playing = false;
}

void FixedTimeParticleSystem::OnPhysicsStep() {
    if (!playing) return;
    float dt = GetWorld().GetTime().FixedDeltaTime();
    for (engine::ParticleSystem* effect : Effects())
        effect->Simulate(dt);
}

void FixedTimeParticleSystem::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ps", ps);
    engine::Field(v, "playing", playing);
}

}  // namespace ZantrelSDKSlim
