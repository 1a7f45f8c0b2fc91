#pragma once
// FixedTimeParticleSystem: drives a particle effect (ps and the effects below it) on the fixed
// physics step instead of the frame clock.
//
// - From creation on the effects advance only through this component: they are switched to
//   manual stepping, so the frame clock never moves them.
// - Play() restarts them at time 0 (live particles cleared) and sets `playing`; every physics
//   step while playing advances them by the fixed step time. Stop() clears `playing`: nothing
//   advances them any more, so their particles stay visible where they are.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace ZantrelSDKSlim {

class FixedTimeParticleSystem : public engine::Component {
    DW_COMPONENT(FixedTimeParticleSystem, "ZantrelSDKSlim.FixedTimeParticleSystem")

public:
    engine::Ref<engine::ParticleSystem> ps;
    bool playing = false;

    void Play();
    void Stop();
    /// Advances the effects by one fixed step while playing; the physics step calls it.
    void OnPhysicsStep() override;

    void OnCreated() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    /// ps and every particle system below its object, inactive ones included.
    std::vector<engine::ParticleSystem*> Effects() const;
};

}  // namespace ZantrelSDKSlim
