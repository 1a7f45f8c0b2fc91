#pragma once
// PhysicsImpl: what a PhysicsWorld holds: Bullet's world and its parts, the bodies and the
// contacts. Private to engine/physics; PhysicsWorld.h has the rules, PhysicsWorld.cpp the order
// of a step.

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/physics/Bodies.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/DynamicsWorld.h"

namespace engine {

class World;

struct PhysicsImpl {
    explicit PhysicsImpl(World& w);

    /// One fixed step of `dt` (> 0).
    void Step(float dt);

    World& world;
    // Declared in the order they are made; the bodies go before Bullet's world.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<physics_detail::DynamicsWorld> dynamics;
    physics_detail::Bodies bodies;
    physics_detail::Contacts contacts;
};

}  // namespace engine
