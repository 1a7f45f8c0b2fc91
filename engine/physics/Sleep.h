#pragma once
// Sleep: dynamic bodies that a step would leave exactly where they are are left out of Bullet's
// step, without changing a bit of what the scene does. Private to engine/physics.
//
// - Resting: a dynamic body that the last step left exactly where it was, without velocity or
//   pull, and that nothing moved since, would be left there again: it sleeps (Bullet skips its
//   integration, its solver and its bounds) until something touches it, its node is written or
//   it is given a velocity or a push.
// - Coasting: a body spinning down under its drag keeps a velocity long after the velocity is
//   too small to move it by a bit. When the last step left it exactly where it was without a
//   contact point, nothing moved it since and nothing pulls it, Bullet's step would do no more
//   than integrate its velocity, and Bullet's own integration says that leaves it where it is:
//   it sleeps through the step, its velocities carried as the step would carry them.
// - A sleeping body still meets every awake collider in Bullet's narrow phase, so the contact
//   that wakes it is found and reported as ever, and a body woken in a step is solved in that
//   step. Bodies never fall asleep by Bullet's own timers, which would zero slow velocities.

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Entry.h"

namespace engine::physics_detail {

inline bool SameBits(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
}
inline bool SameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

/// Putting back the frozen coordinates of `e` (free axes `mask`) would change nothing: the body
/// slept where the step started, and its interpolation and velocities already read as that
/// would write them.
bool Unmoved(const Entry& e, Vec3 mask);

/// Before Bullet's step `step` of `dt`: puts to sleep the walked bodies that rest or coast, wakes
/// the others.
void Settle(const std::vector<Entry*>& walk, float dt, uint64_t step);
/// After Bullet's step: a coasting body that nothing woke gets what Bullet's integration gives
/// a body that it leaves where it is.
void CarryCoasting(const std::vector<Entry*>& walk);
/// After the step is complete: notes which walked bodies it left where they were.
void NoteStill(const std::vector<Entry*>& walk);
/// At the end of a step: the next step, if nothing moves, pushes or touches the body (with free
/// position axes `freeAxes`), would leave it exactly as it is, bit for bit, and do nothing to
/// it: it rests asleep, with +0 velocities and nothing pulling, its frozen axes need no putting
/// back, and it holds its written pose. Such a body need not be walked.
bool Rests(const Entry& e, Vec3 freeAxes);

}  // namespace engine::physics_detail
