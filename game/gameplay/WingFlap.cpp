/*
 * Writes the wing's local rotation from the game time each frame, always starting from the stored
 * rest pose, so errors do not add up.
 */
#include "game/gameplay/WingFlap.h"

#include <cmath>
#include <numbers>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

void WingFlap::OnStarted() {
    m_Rest = GetTransform()->LocalRotation();
}

void WingFlap::OnFrame() {
    // At 3 beats per second and phase 0, 1/12 s gives 0.25 turns: the full amplitude.
    const double turns = m_Frequency * GetWorld().GetTime().Time() + m_Phase;
    const float angle = m_Amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * turns));
    GetTransform()->SetLocalRotation(m_Rest * engine::math::AngleAxis(angle, {0, 0, 1}));
}

void WingFlap::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_Amplitude", m_Amplitude);
    engine::Field(v, "m_Frequency", m_Frequency);
    engine::Field(v, "m_Phase", m_Phase);
}
