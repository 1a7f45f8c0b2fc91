/*
 * Keeps a body's settings and motion on the component and passes changes on to the Bullet body
 * while one exists. Setters store the value and then queue the body's entry, so that the physics
 * world looks at it again. Pushes first bring the body up to date through Live(), then act on
 * Bullet directly or add to a pending sum; without a Bullet body, velocity changes go into the
 * stored velocities instead. Angles are degrees at the public interface and radians inside.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Bodies.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {
Vec3 Radians(Vec3 degrees) {
    return degrees * math::kDegToRad;
}
Vec3 Degrees(Vec3 radians) {
    return radians * math::kRadToDeg;
}
// Gives 1 for each free axis and 0 for each frozen one, to multiply into a vector. With firstBit
// at FreezeRotationX (8) and constraints 16, only the bit for y matches, and the result is (1, 0,
// 1).
Vec3 Free(int constraints, int firstBit) {
    auto free = [&](int bit) { return (constraints & (firstBit << bit)) ? 0.0f : 1.0f; };
    return {free(0), free(1), free(2)};
}
}  // namespace

// There is no entry while the body is not registered with the physics; the stored fields then
// simply wait.
void Rigidbody::Stirred() {
    if (m_Entry) m_Entry->bodies->Queue(*m_Entry);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    m_IsKinematic = kinematic;
    Stirred();
}

void Rigidbody::SetMass(float mass) {
    // The floor keeps the mass positive, since AddForce divides by it.
    m_Mass = std::max(mass, 1e-6f);
    Stirred();
}

void Rigidbody::SetUseGravity(bool use) {
    m_UseGravity = use;
    Stirred();
}

void Rigidbody::SetConstraints(int bits) {
    m_Constraints = bits & RigidbodyConstraints::FreezeAll;
    Stirred();
}

void Rigidbody::SetDrag(float drag) {
    m_Drag = drag < 0 ? 0 : drag;
    Stirred();
}

void Rigidbody::SetAngularDrag(float drag) {
    m_AngularDrag = drag < 0 ? 0 : drag;
    Stirred();
}

Vec3 Rigidbody::AxisMask() const {
    return Free(m_Constraints, RigidbodyConstraints::FreezePositionX);
}

Vec3 Rigidbody::SpinMask() const {
    return Free(m_Constraints, RigidbodyConstraints::FreezeRotationX);
}

// Reads Bullet's state as it stands, without a sync, so a write made since the last sync may not
// show yet.
bool Rigidbody::IsSleeping() const {
    return m_Body && m_Body->getActivationState() == ISLAND_SLEEPING;
}

// Prepare may build, rebuild or move the body, so m_Body is read only after it. The cast is needed
// because const getters such as WorldCenterOfMass come through here as well.
btRigidBody* Rigidbody::Live() const {
    if (!GetSceneObject()) return nullptr;
    if (PhysicsWorld* physics = FindPhysics(GetWorld()))
        physics->Prepare(const_cast<Rigidbody&>(*this));
    return m_Body;
}

Vec3 Rigidbody::CenterOfMass() const {
    if (!m_AutomaticCenterOfMass) return m_CenterOfMass;
    // Called for its side effect: preparing the body refreshes the resolved centre that is
    // returned next.
    Live();
    return m_ResolvedCenterOfMass;
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    m_AutomaticCenterOfMass = false;
    m_CenterOfMass = local;
    Stirred();
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    // Bullet places a body's origin at its centre of mass, so no offset is added here.
    if (btRigidBody* b = Live()) return FromBt(b->getWorldTransform().getOrigin());
    Transform* t = GetTransform();
    return t->Position() + t->Rotation() * CenterOfMass();
}

Vec3 Rigidbody::Velocity() const {
    return m_Body ? FromBt(m_Body->getLinearVelocity()) : m_Velocity;
}

// Frozen axes are cleared before the value is stored. It goes to both the field and the live body,
// because Velocity() reads the body whenever there is one.
void Rigidbody::SetVelocity(Vec3 v) {
    v *= AxisMask();
    m_Velocity = v;
    if (m_Body) m_Body->setLinearVelocity(ToBt(v));
    Stirred();
}

Vec3 Rigidbody::AngularVelocity() const {
    return Degrees(m_Body ? FromBt(m_Body->getAngularVelocity()) : m_AngularVelocity);
}

void Rigidbody::SetAngularVelocity(Vec3 degreesPerSecond) {
    Vec3 w = Radians(degreesPerSecond) * SpinMask();
    m_AngularVelocity = w;
    if (m_Body) m_Body->setAngularVelocity(ToBt(w));
    Stirred();
}

Vec3 Rigidbody::Position() const {
    if (!m_Body) return GetTransform()->Position();
    const btTransform& pose = m_Body->getWorldTransform();
    // Undoes the centre of mass offset to get back to the object's origin. With an unrotated body
    // at (0, 5, 0) and a centre of (0, 1, 0), the result is (0, 4, 0).
    return FromBt(pose.getOrigin()) - FromBt(pose.getRotation()) * m_ResolvedCenterOfMass;
}

Quat Rigidbody::Rotation() const {
    if (!m_Body) return GetTransform()->Rotation();
    return glm::normalize(FromBt(m_Body->getWorldTransform().getRotation()));
}

// Only records the target; a second call before it is used replaces the first.
void Rigidbody::MovePosition(Vec3 position) {
    m_MovePosition = position;
    m_HasMovePosition = true;
    Stirred();
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (m_IsKinematic) return;
    btRigidBody* b = Live();
    switch (mode) {
        case ForceMode::Force:
            // A force needs a step to act over, so without a simulated body it is dropped.
            if (b) b->applyCentralForce(ToBt(force * AxisMask()));
            break;
        case ForceMode::Acceleration:
            // Calls add up here, apart from Bullet's own force total.
            m_PendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            if (b)
                b->applyCentralImpulse(ToBt(force * AxisMask()));
            else
                m_Velocity += force / m_Mass * AxisMask();
            break;
        case ForceMode::VelocityChange:
            if (b)
                b->setLinearVelocity(b->getLinearVelocity() + ToBt(force * AxisMask()));
            else
                m_Velocity += force * AxisMask();
            break;
    }
    Stirred();
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
    if (m_IsKinematic) return;
    btRigidBody* b = Live();
    // Without a body there is no pose to measure the arm from, so the push acts without any turn.
    if (!b) {
        AddForce(force, mode);
        return;
    }
    Vec3 arm = worldPosition - FromBt(b->getWorldTransform().getOrigin());
    // The mass-free modes act as the equivalent mass-weighted push. The turn comes from the whole
    // push even along frozen axes: a pinned body pivots about its centre of mass.
    float mass = mode == ForceMode::VelocityChange || mode == ForceMode::Acceleration ? m_Mass : 1;
    Vec3 f = force * mass;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        b->applyCentralForce(ToBt(f * AxisMask()));
        b->applyTorque(ToBt(glm::cross(arm, f)));
    } else {
        b->applyCentralImpulse(ToBt(f * AxisMask()));
        b->applyTorqueImpulse(ToBt(glm::cross(arm, f)));
    }
    Stirred();
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (m_IsKinematic) return;
    btRigidBody* b = Live();
    switch (mode) {
        case ForceMode::Force:
            if (b) b->applyTorque(ToBt(torque));
            break;
        case ForceMode::Acceleration:
            m_PendingAngularAcceleration += Radians(torque);
            break;
        case ForceMode::Impulse:
            // Dropped without a body: the component holds no inertia to turn the impulse into a
            // spin.
            if (b) b->applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange: {
            Vec3 dw = Radians(torque) * SpinMask();
            if (b)
                b->setAngularVelocity(b->getAngularVelocity() + ToBt(dw));
            else
                m_AngularVelocity += dw;
            break;
        }
    }
    Stirred();
}

// The fall-off uses the true position, while the direction uses the lowered point, so the modifier
// tilts the push upwards without changing its size. A force of 100 with radius 10 at distance 4 is
// scaled by 0.6 to 60.
void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (m_IsKinematic) return;
    Vec3 center = WorldCenterOfMass();
    float distance = glm::length(center - position);
    float scale = 1;
    if (radius > 0) {
        if (distance > radius) return;
        scale = 1 - distance / radius;
    }
    Vec3 from = position - math::kUp * upwardsModifier;
    Vec3 away = center - from;
    float length = glm::length(away);
    // When the centre lies on the lowered point there is no direction to normalise, so the push
    // goes straight up.
    Vec3 direction = length > 1e-6f ? away / length : math::kUp;
    AddForce(direction * (force * scale), mode);
}

void Rigidbody::Visit(FieldVisitor& v) {
    Component::Visit(v);
    Field(v, "mass", m_Mass);
    Field(v, "drag", m_Drag);
    Field(v, "angularDrag", m_AngularDrag);
    Field(v, "useGravity", m_UseGravity);
    Field(v, "isKinematic", m_IsKinematic);
    Field(v, "constraints", m_Constraints);
    Field(v, "automaticCenterOfMass", m_AutomaticCenterOfMass);
    Field(v, "centerOfMass", m_CenterOfMass);
    Stirred();  // a load may have written them
}

void Rigidbody::OnEnabled() {
    PhysicsOf(GetWorld()).Add(*this);
}

void Rigidbody::OnDisabled() {
    // Looks the world up instead of using PhysicsOf, so that disabling never creates a physics
    // world.
    if (PhysicsWorld* physics = FindPhysics(GetWorld())) physics->Remove(*this);
}

}  // namespace engine
