#pragma once
// PigeonMovement: a bird that flies straight along its own forward axis at a random whole speed
// and, when it reaches its end marker, starts over from a random point at the far side of the
// course with a new speed. Its rotation never changes, so it flies the same heading again.
//
// The end marker is met through a trigger overlap, so the bird and the marker both need a
// collider, one of them a trigger, and one of them a body (a kinematic one on the bird will do).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class PigeonMovement : public engine::Component {
    DW_COMPONENT(PigeonMovement, "PigeonMovement")

public:
    /// Where a bird starts over: x and y drawn in these ranges, z fixed.
    static constexpr float k_RestartMinX = -2.0f;
    static constexpr float k_RestartMaxX = 1.5f;
    static constexpr float k_RestartMinY = 1.25f;
    static constexpr float k_RestartMaxY = 3.5f;
    static constexpr float k_RestartZ = 11.0f;

    float Speed() const { return m_Speed; }
    engine::Transform* EndPoint() const { return m_EndPoint.Get(); }

    void OnStarted() override;
    void OnFrame() override;
    void OnTriggerBegin(const engine::Contact& contact) override;
    void Visit(engine::FieldVisitor& v) override;

private:
    /// A whole number of units per second from GameConfig's bird speed range, end excluded.
    void DrawSpeed();

    engine::Ref<engine::Transform> m_EndPoint;
    /// World units per second; drawn at start, so not saved.
    float m_Speed = 0;
};
