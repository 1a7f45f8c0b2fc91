// Sleep: resting and coasting bodies (Sleep.h has the rules).

#include "engine/physics/Sleep.h"

#include "engine/physics/BulletMath.h"

namespace engine::physics_detail {

namespace {

/// No force, torque or gravity acts on the body.
bool Unpulled(const Entry& e) {
    const btRigidBody& b = *e.rigid;
    const btVector3 zero(0, 0, 0);
    return b.getTotalForce() == zero && b.getTotalTorque() == zero &&
           (!e.config.useGravity || b.getLinearFactor() * b.getGravity() == zero);
}

bool AtRest(const Entry& e) {
    const btRigidBody& b = *e.rigid;
    const btVector3 zero(0, 0, 0);
    return b.getLinearVelocity() == zero && b.getAngularVelocity() == zero && Unpulled(e);
}

/// Whether the body coasts through a step of `dt`. Bullet's solver adds zero impulses to a body
/// without contact points, which turns a -0 velocity component into +0 (done here); its
/// integration, asked with Bullet's own call, must give the pose the body has.
bool Coasts(Entry& e, float dt, uint64_t step) {
    if (!e.poseStill || e.Touched(step) || e.Reposed(step) || !Unpulled(e)) return false;
    btRigidBody& b = *e.rigid;
    const btVector3 v = b.getLinearVelocity(), w = b.getAngularVelocity();
    // The integration depends on nothing but the pose, the velocities and the step: the same
    // bits as when it last left the body where it was give the same answer.
    if (e.coasting && dt == e.coastStep && SameBits(b.getWorldTransform(), e.coastPose) &&
        SameBits(v, e.coastVelocity) && SameBits(w, e.coastSpin))
        return true;
    const btVector3 zero(0, 0, 0);
    b.setLinearVelocity(v + zero);
    b.setAngularVelocity(w + zero);
    btTransform predicted;
    b.predictIntegratedTransform(dt, predicted);
    if (SameBits(predicted, b.getWorldTransform())) {
        e.coastVelocity = b.getLinearVelocity();
        e.coastSpin = b.getAngularVelocity();
        e.coastPose = b.getWorldTransform();
        e.coastStep = dt;
        return true;
    }
    b.setLinearVelocity(v);
    b.setAngularVelocity(w);
    return false;
}

}  // namespace

bool Unmoved(const Entry& e, Vec3 mask) {
    const btRigidBody& b = *e.rigid;
    const btTransform& pose = b.getWorldTransform();
    return b.getActivationState() == ISLAND_SLEEPING && SameBits(pose, e.stepStart) &&
           SameBits(pose, b.getInterpolationWorldTransform()) &&
           SameBits(b.getLinearVelocity(), b.getInterpolationLinearVelocity()) &&
           SameBits(b.getAngularVelocity(), b.getInterpolationAngularVelocity()) &&
           SameBits(b.getLinearVelocity() * ToBt(mask), b.getLinearVelocity());
}

void Settle(const std::vector<Entry*>& walk, float dt, uint64_t step) {
    for (Entry* e : walk) {
        if (!e->Dynamic()) continue;
        bool sleep = e->stillSteps > 0 && !e->Reposed(step) && AtRest(*e);
        e->coasting = !sleep && Coasts(*e, dt, step);
        sleep = sleep || e->coasting;
        if (sleep == e->asleep &&
            e->rigid->getActivationState() == (sleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION))
            continue;
        e->asleep = sleep;
        e->rigid->forceActivationState(sleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    }
}

void CarryCoasting(const std::vector<Entry*>& walk) {
    for (Entry* e : walk)
        if (e->Dynamic() && e->coasting && e->rigid->getActivationState() == ISLAND_SLEEPING) {
            // Bullet zeroes the velocities of the bodies it leaves asleep.
            btRigidBody& b = *e->rigid;
            b.setLinearVelocity(e->coastVelocity);
            b.setAngularVelocity(e->coastSpin);
            b.setInterpolationWorldTransform(b.getWorldTransform());
            b.setInterpolationLinearVelocity(e->coastVelocity);
            b.setInterpolationAngularVelocity(e->coastSpin);
        }
}

void NoteStill(const std::vector<Entry*>& walk) {
    for (Entry* e : walk)
        if (e->Dynamic()) {
            e->poseStill = SameBits(e->rigid->getWorldTransform(), e->stepStart);
            e->stillSteps = e->poseStill && AtRest(*e) ? e->stillSteps + 1 : 0;
        }
}

bool Rests(const Entry& e, Vec3 freeAxes) {
    const btRigidBody& b = *e.rigid;
    // Bullet leaves a sleeping body's velocities +0, which the next step's drag keeps.
    const btVector3 zero(0, 0, 0);
    return e.asleep && !e.coasting && e.posed && e.stillSteps > 0 &&
           b.getActivationState() == ISLAND_SLEEPING && SameBits(b.getLinearVelocity(), zero) &&
           SameBits(b.getAngularVelocity(), zero) && Unpulled(e) &&
           (freeAxes == Vec3(1, 1, 1) || Unmoved(e, freeAxes));
}

}  // namespace engine::physics_detail
