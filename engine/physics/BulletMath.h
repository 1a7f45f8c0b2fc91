#pragma once
// Conversions between the engine's math types and Bullet's. Private to engine/physics.

#include <btBulletDynamicsCommon.h>

#include "engine/math/Math.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace engine::physics_detail
