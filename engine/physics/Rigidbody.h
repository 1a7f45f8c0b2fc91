#pragma once
// Rigidbody: makes its object (and the colliders on it and below it) a body of the physics world
// (PhysicsWorld.h has the rules of the simulation and of contacts).
//
// - Dynamic bodies are moved by the simulation, which writes their pose to the object's node
//   after every step. Kinematic bodies (`isKinematic`) are moved by code only: they follow their
//   node at every step and push dynamic bodies without being pushed.
// - Code may write the node of any body (a tween, a jump, a parent moving): before the next step
//   the body jumps to match, keeping its velocities. Such a jump does not count as motion for the
//   solver: a kinematic body written there pushes what it now overlaps only to separate them.
//   MovePosition instead moves a kinematic body through the next step with the
//   velocity that takes it there, so what it sweeps is pushed along.
// - Units: world units, seconds, kilograms. Angular velocities are in degrees per second, like
//   every angle of the engine; torques are in N·m.
// - Constraints freeze motion along / about world axes. A frozen position axis never changes.
// - Drag: every step, velocity *= 1 / (1 + drag * dt); the same with angularDrag for the spin.
// - The centre of mass is by default the volume-weighted centre of the body's solid colliders;
//   SetCenterOfMass fixes it (a point of the object's frame, in world units). The inertia is the
//   diagonal of the colliders' combined tensor about it (solid density, products ignored).
// - Bodies never fall asleep by a timer; a body that the next step would leave exactly where it
//   is sleeps until something wakes it, which changes nothing of what it does (PhysicsWorld.h).
// - Forces (ForceMode::Force, Acceleration) act over the next step; impulses and velocity changes
//   at once. All of them are ignored by kinematic bodies.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
namespace physics_detail {
class Bodies;
struct Entry;
}  // namespace physics_detail

enum class ForceMode {
    Force,           // N, over the next step, mass-weighted
    Impulse,         // N·s, at once, mass-weighted
    VelocityChange,  // m/s (deg/s for torques), at once, mass ignored
    Acceleration,    // m/s² (deg/s² for torques), over the next step, mass ignored
};

/// Bits of Rigidbody::Constraints.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 0;
inline constexpr int FreezePositionY = 1 << 1;
inline constexpr int FreezePositionZ = 1 << 2;
inline constexpr int FreezeRotationX = 1 << 3;
inline constexpr int FreezeRotationY = 1 << 4;
inline constexpr int FreezeRotationZ = 1 << 5;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody final : public Component {
    DW_COMPONENT(Rigidbody, "Rigidbody")

public:
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    float Mass() const { return m_Mass; }
    /// Values below 1e-6 are raised to it.
    void SetMass(float mass);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    int Constraints() const { return m_Constraints; }
    void SetConstraints(int bits);
    void SetDrag(float drag);
    void SetAngularDrag(float drag);

    /// The centre of mass in the object's frame (world units).
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(Vec3 local);
    Vec3 WorldCenterOfMass() const;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    /// Degrees per second about world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 degreesPerSecond);

    /// True while the simulation skips the body: it rests, without velocity or pull, where the
    /// last step left it, or it coasts, with a velocity too small to move it. A touch, a write of
    /// its node or a velocity wakes it (PhysicsWorld.h).
    bool IsSleeping() const;

    /// The body's pose as the simulation has it.
    Vec3 Position() const;
    Quat Rotation() const;
    /// Moves the body to the position through the next step (see above); the node follows.
    void MovePosition(Vec3 position);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
    /// About world axes.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// A push away from `position` (the point `upwardsModifier` below it gives the direction),
    /// applied at the centre of mass. Its size falls linearly from `force` at the centre to 0 at
    /// `radius` and is 0 beyond; a radius of 0 or less gives the full force at any distance.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void Visit(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    friend class physics_detail::Bodies;

    /// The simulated body, brought up to date with the scene; nullptr when not simulated.
    btRigidBody* Live() const;
    /// A field, a velocity or a push changed: the physics looks at the body at the next step.
    void Stirred();
    Vec3 AxisMask() const;
    Vec3 SpinMask() const;

    bool m_IsKinematic = false;
    float m_Mass = 1.0f;
    bool m_UseGravity = true;
    int m_Constraints = RigidbodyConstraints::None;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_AutomaticCenterOfMass = true;
    Vec3 m_CenterOfMass{0, 0, 0};

    // Kept while the body is out of the simulation; the simulation holds them otherwise.
    Vec3 m_Velocity{0, 0, 0};
    Vec3 m_AngularVelocity{0, 0, 0};  // radians per second

    // Set by the physics world.
    btRigidBody* m_Body = nullptr;
    physics_detail::Entry* m_Entry = nullptr;
    Vec3 m_ResolvedCenterOfMass{0, 0, 0};
    Vec3 m_PendingAcceleration{0, 0, 0};
    Vec3 m_PendingAngularAcceleration{0, 0, 0};  // radians per second squared
    bool m_HasMovePosition = false;
    Vec3 m_MovePosition{0, 0, 0};
};

}  // namespace engine
