// PhysicsWorld: Bullet's world made for the rules of PhysicsWorld.h, and the order of one step.
// The parts: Bodies.h (grouping, building, posing), Sleep.h, Contacts.h, Queries.cpp.

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Sleep.h"

namespace engine {

using physics_detail::ToBt;

namespace {

std::unique_ptr<btDefaultCollisionConfiguration> MakeConfig() {
    // Bullet's default pools (4,096 manifolds and algorithms) cost megabytes and a millisecond
    // at start; a course needs far fewer, and past the pool Bullet allocates.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return std::make_unique<btDefaultCollisionConfiguration>(pools);
}

std::unique_ptr<btCollisionDispatcher> MakeDispatcher(btDefaultCollisionConfiguration& config) {
    auto dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    // One breaking distance for every pair, whatever the size of the shapes: the contact rule is
    // stated in world units.
    dispatcher->setDispatcherFlags(
        dispatcher->getDispatcherFlags() &
        ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    return dispatcher;
}

std::unique_ptr<physics_detail::DynamicsWorld> MakeDynamics(
    btCollisionDispatcher& dispatcher, btDbvtBroadphase& broadphase,
    btSequentialImpulseConstraintSolver& solver, btDefaultCollisionConfiguration& config) {
    auto dynamics =
        std::make_unique<physics_detail::DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    // Sleeping bodies keep their bounds (they do not move); everything awake is updated.
    dynamics->setForceUpdateAllAabbs(false);
    return dynamics;
}

}  // namespace

PhysicsImpl::PhysicsImpl(World& w)
    : world(w),
      config(MakeConfig()),
      dispatcher(MakeDispatcher(*config)),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics(MakeDynamics(*dispatcher, *broadphase, *solver, *config)),
      bodies(w, *dynamics),
      contacts(w, *dispatcher) {}

void PhysicsImpl::Step(float dt) {
    dynamics->NextSyncTag();
    bodies.SyncAll();
    bodies.BeginStep(dt);
    const auto& walk = bodies.Walk();
    physics_detail::Settle(walk, dt, bodies.StepNumber());
    dynamics->stepSimulation(dt, 0, dt);
    bodies.JoinWoken();
    physics_detail::CarryCoasting(walk);
    bodies.PutBackFrozen();
    physics_detail::NoteStill(walk);
    bodies.WriteBack();
    bodies.EndStep();
    contacts.Report(bodies.StepNumber());
}

// ------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : m_Impl(std::make_unique<PhysicsImpl>(world)) {
    world.AddSystem(this);
    world.Services().Set<PhysicsWorld>(this);
}

PhysicsWorld::~PhysicsWorld() {
    World& world = m_Impl->world;
    m_Impl.reset();
    world.RemoveSystem(this);
    world.Services().Remove<PhysicsWorld>(this);
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    m_Impl->bodies.SetGravity(gravity);
}

void PhysicsWorld::FixedStep(float dt) {
    if (dt > 0) m_Impl->Step(dt);
}

void PhysicsWorld::SyncTransforms() {
    m_Impl->bodies.SyncAll();
}

size_t PhysicsWorld::TouchingPairCount() const {
    return m_Impl->contacts.TouchingPairCount();
}

void PhysicsWorld::SetExhaustive(bool exhaustive) {
    m_Impl->bodies.SetExhaustive(exhaustive);
}

void PhysicsWorld::Add(Collider& c) {
    m_Impl->bodies.Add(c);
}
void PhysicsWorld::Remove(Collider& c) {
    m_Impl->bodies.Remove(c);
}
void PhysicsWorld::Add(Rigidbody& b) {
    m_Impl->bodies.Add(b);
}
void PhysicsWorld::Remove(Rigidbody& b) {
    m_Impl->bodies.Remove(b);
}
void PhysicsWorld::Prepare(Rigidbody& b) {
    m_Impl->bodies.Prepare(b);
}

PhysicsWorld* FindPhysics(World& world) {
    return world.Services().Get<PhysicsWorld>();
}

PhysicsWorld& PhysicsOf(World& world) {
    if (PhysicsWorld* physics = FindPhysics(world)) return *physics;
    // The world's own services go after its scenes, so every collider's teardown still finds it.
    return world.Services().Emplace<PhysicsWorld>(world);
}

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.RegisterComponent<Rigidbody>();
    types.RegisterComponent<BoxCollider>();
    types.RegisterComponent<SphereCollider>();
    types.RegisterComponent<CapsuleCollider>();
    types.RegisterComponent<CylinderCollider>();
}

}  // namespace engine
