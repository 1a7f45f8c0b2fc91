#pragma once
// DynamicsWorld: Bullet's discrete world with two stages of its step narrowed to what the rest of
// engine/physics keeps up to date itself. Private to engine/physics.
//
// - Bounds: the step's own bounds update leaves out the static and kinematic objects that the
//   sync of the same step has posed (Bodies::Pose sets their bounds and tags them with
//   `syncTag`): nothing moves them in between, so Bullet would set the very bounds again, inside
//   the box it keeps (no pair changes) and in the same stage.
// - Motion prediction skips sleeping bodies as the rest of the step does: a sleeping body rests
//   where the last step left it, so its prediction is the pose it has (Sleep.h).

#include <btBulletDynamicsCommon.h>

#include <limits>

namespace engine::physics_detail {

// Bodies pair with everything; static colliders only with bodies, so static pairs never reach
// the narrow phase. Bullet's own defaults would also drop kinematic-static and
// kinematic-kinematic pairs, which must report.
inline constexpr int kBodyGroup = 1;
inline constexpr int kStaticGroup = 2;
inline constexpr int kAllGroups = kBodyGroup | kStaticGroup;

class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// The step under way. A static or kinematic object whose bounds the step's sync brought up
    /// to date carries it as its second user index.
    int syncTag = 0;

    /// Starts the tag of the next step.
    void NextSyncTag() { syncTag = syncTag == std::numeric_limits<int>::max() ? 0 : syncTag + 1; }

protected:
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (o->isStaticOrKinematicObject() && o->getUserIndex2() == syncTag) continue;
            updateSingleAabb(o);
        }
    }

    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
                continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
};

}  // namespace engine::physics_detail
