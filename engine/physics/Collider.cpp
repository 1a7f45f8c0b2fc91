/*
 * Turns collider fields into world-size geometry and tells the physics when they change. A setter
 * or a field visit raises the revision and queues the collider's entry; a later sync then reads
 * the fields through Shape, passing the object's world scale. Enabling and disabling add the
 * collider to the world's physics and take it out.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Bodies.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Keeps the axis a valid index into the scale: a direction of 5 acts as 2, while the stored field
// stays 5.
int ClampAxis(int axis) {
    return std::clamp(axis, 0, 2);
}

// Radius and length of a round shape along `axis` under a per-axis scale.
void ScaleRound(ColliderShape& s, Vec3 scale, float radius, float height) {
    float cross = 0;
    for (int i = 0; i < 3; ++i)
        if (i != s.axis) cross = std::max(cross, std::fabs(scale[i]));
    // With axis 1, scale (2, 3, -4), radius 0.5 and height 2, cross is 4, so the radius becomes 2
    // and the height 6.
    s.radius = std::fabs(radius) * cross;
    s.height = std::fabs(height) * std::fabs(scale[s.axis]);
}

}  // namespace

void Collider::Changed() {
    ++m_Revision;
    // With no entry there is nothing to queue, but the revision has still risen.
    if (m_Entry) m_Entry->bodies->Queue(*m_Entry);
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (auto* body = t->GetSceneObject()->GetComponent<Rigidbody>()) return body;
    return nullptr;
}

void Collider::Visit(FieldVisitor& v) {
    Component::Visit(v);
    // Runs before the fields are written, which works because it only counts and queues; it covers
    // the derived classes' fields too.
    Changed();
    Field(v, "isTrigger", m_IsTrigger);
    Field(v, "center", m_Center);
}

void Collider::OnEnabled() {
    PhysicsOf(GetWorld()).Add(*this);
}

void Collider::OnDisabled() {
    if (PhysicsWorld* physics = FindPhysics(GetWorld())) physics->Remove(*this);
}

ColliderShape BoxCollider::Shape(Vec3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.halfExtents = glm::abs(m_Size * scale) * 0.5f;
    return s;
}

void BoxCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    Field(v, "size", m_Size);
}

ColliderShape SphereCollider::Shape(Vec3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    Vec3 a = glm::abs(scale);
    s.radius = std::fabs(m_Radius) * std::max({a.x, a.y, a.z});
    return s;
}

void SphereCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    Field(v, "radius", m_Radius);
}

ColliderShape AxialCollider::AxialShape(ColliderShape::Kind kind, Vec3 scale) const {
    ColliderShape s;
    s.kind = kind;
    s.axis = ClampAxis(m_Direction);
    ScaleRound(s, scale, m_Radius, m_Height);
    return s;
}

void AxialCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    Field(v, "radius", m_Radius);
    Field(v, "height", m_Height);
    Field(v, "direction", m_Direction);
}

}  // namespace engine
