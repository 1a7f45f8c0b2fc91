#pragma once
// ParticleSystem: emits short-lived coloured particles for the renderer to draw.
//
// - Play() restarts the emission clock and plays the bursts again; Stop() ends emission and, with
//   `clear`, removes the live particles. IsPlaying() is true while emitting or while particles
//   live.
// - The simulation advances in the per-frame hook by the frame time (scaled), or, with
//   `ManualStep`, only through Simulate(dt) (for effects stepped on a fixed step).
// - Random values come from the world's generator, so headless runs replay exactly.
// - Inside a canvas the renderer draws the system with the canvas, in canvas units round the
//   centre of the nearest rectangle above it (speeds, sizes and gravity are then canvas units
//   too); elsewhere in world space, facing the camera.
// - PlayOnAwake starts the system whenever it becomes active (its object shown again, or the
//   component enabled again), not only when it is created. Becoming inactive ends the effect
//   and clears its particles.

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

struct ParticleBurst {
    float time = 0;
    int count = 10;
    void Visit(FieldVisitor& v) {
        Field(v, "time", time);
        Field(v, "count", count);
    }
};

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Color color;
    float size;
    float age;
    float lifetime;
};

class ParticleSystem final : public Component {
    DW_COMPONENT(ParticleSystem, "ParticleSystem")

public:
    float Duration = 1.0f;
    bool Loop = false;
    bool PlayOnAwake = false;
    bool ManualStep = false;
    float StartLifetime = 0.8f;
    float StartSpeed = 3.0f;
    float StartSize = 0.15f;
    Color StartColor = Color::White();
    /// When not empty, the particles take these colours in turn instead of StartColor (confetti);
    /// no random draw is spent on them.
    std::vector<Color> StartColors;
    float Gravity = 4.0f;
    /// Particles per second while emitting, on top of the bursts.
    float RateOverTime = 0;
    int MaxParticles = 200;
    std::vector<ParticleBurst> Bursts{ParticleBurst{}};

    void Play();
    void Stop(bool clear = false);
    void Clear() { m_Particles.clear(); }
    bool IsPlaying() const { return m_Emitting || !m_Particles.empty(); }
    bool IsEmitting() const { return m_Emitting; }
    /// Advances the effect by dt seconds.
    void Simulate(float dt);
    const std::vector<Particle>& Particles() const { return m_Particles; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;
    void Visit(FieldVisitor& v) override;

private:
    void Emit(int count);

    std::vector<Particle> m_Particles;
    bool m_Emitting = false;
    float m_Time = 0;
    float m_RateCarry = 0;
    size_t m_NextBurst = 0;
    /// Particles emitted since the last Play: the turn of StartColors.
    size_t m_Emitted = 0;
};

}  // namespace engine
