/*
 * Runs a particle effect on one clock. Play resets the counters and orders the bursts; Simulate
 * moves the live particles, drops the expired ones, then emits what the bursts and the rate call
 * for. After emission ends, Simulate still carries the remaining particles to the end of their
 * lifetimes.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

void ParticleSystem::OnEnabled() {
    if (PlayOnAwake) Play();
}

void ParticleSystem::OnDisabled() {
    Stop(true);
}

void ParticleSystem::Play() {
    m_Emitting = true;
    m_Time = 0;
    m_RateCarry = 0;
    m_NextBurst = 0;
    m_Emitted = 0;
    // Simulate walks the bursts with one index and stops at the first that is not yet due, so they
    // must be in time order.
    std::stable_sort(
        Bursts.begin(), Bursts.end(),
        [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    Simulate(0);  // bursts at time 0 appear at once
}

void ParticleSystem::Stop(bool clear) {
    m_Emitting = false;
    if (clear) m_Particles.clear();
}

void ParticleSystem::Emit(int count) {
    Random& rng = GetWorld().GetRandom();
    Vec3 origin = GetTransform()->Position();
    // Particles over the cap are dropped, not held over: with 195 live and a cap of 200, a count
    // of 10 adds 5.
    for (int i = 0; i < count && static_cast<int>(m_Particles.size()) < MaxParticles; ++i) {
        Vec3 dir = rng.InsideUnitSphere();
        if (glm::length(dir) < 1e-4f) dir = math::kUp;
        const Color color =
            StartColors.empty() ? StartColor : StartColors[m_Emitted % StartColors.size()];
        ++m_Emitted;
        m_Particles.push_back(
            {origin, glm::normalize(dir) * StartSpeed, color, StartSize, 0, StartLifetime});
    }
}

void ParticleSystem::Simulate(float dt) {
    for (Particle& p : m_Particles) {
        p.age += dt;
        p.velocity.y -= Gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!m_Emitting) return;

    // Emission follows the move, so new particles start at the origin with age 0.
    m_Time += dt;
    while (m_NextBurst < Bursts.size() && Bursts[m_NextBurst].time <= m_Time)
        Emit(Bursts[m_NextBurst++].count);
    if (RateOverTime > 0) {
        // The fraction carries over: 30 a second at dt 0.05 gives 1.5, so 1 is emitted and 0.5
        // kept; the next step reaches 2.
        m_RateCarry += RateOverTime * dt;
        int n = static_cast<int>(m_RateCarry);
        m_RateCarry -= static_cast<float>(n);
        Emit(n);
    }
    if (m_Time >= Duration) {
        if (Loop) {
            m_Time = 0;
            m_NextBurst = 0;
        } else {
            m_Emitting = false;
        }
    }
}

void ParticleSystem::OnFrame() {
    if (!ManualStep) Simulate(GetWorld().GetTime().DeltaTime());
}

void ParticleSystem::Visit(FieldVisitor& v) {
    Component::Visit(v);
    Field(v, "duration", Duration);
    Field(v, "loop", Loop);
    Field(v, "playOnAwake", PlayOnAwake);
    Field(v, "manualStep", ManualStep);
    Field(v, "startLifetime", StartLifetime);
    Field(v, "startSpeed", StartSpeed);
    Field(v, "startSize", StartSize);
    Field(v, "startColor", StartColor);
    Field(v, "startColors", StartColors);
    Field(v, "gravity", Gravity);
    Field(v, "rateOverTime", RateOverTime);
    Field(v, "maxParticles", MaxParticles);
    Field(v, "bursts", Bursts);
}

}  // namespace engine
