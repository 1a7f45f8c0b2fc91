// Bodies: gravity, forces and impulses, explosions, constraints, nodes written by code, kinematic
// sweeps, and determinism.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::SceneObject;
using phystest::PhysicsTest;
using phystest::Quat;
using phystest::Vec3;
namespace Constraints = engine::RigidbodyConstraints;

void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

class DynamicsTest : public PhysicsTest {
protected:
    /// A free ball of radius 0.5 and the given mass, far from everything.
    Rigidbody* Ball(Vec3 at = {0, 10, 0}, float mass = 1, bool gravity = false) {
        SceneObject* o = Object("Ball", at, "Ball");
        Sphere(o);
        return Dynamic(o, gravity, mass);
    }
    /// A standing capsule like the course's: held in place, free to tip about its origin.
    Rigidbody* CoursePin(SceneObject*& pin) {
        pin = Object("Capsule", {0, 1, 0}, "Capsule");
        Rigidbody* body = phystest::MakeCoursePin(pin);
        body->SetAngularDrag(0);
        return body;
    }
};

TEST_F(DynamicsTest, GravityPullsOnlyBodiesThatUseIt) {
    Rigidbody* falling = Ball({0, 10, 0}, 1, true);
    Rigidbody* floating = Ball({5, 10, 0}, 1, false);
    Frame(10);
    ExpectNear(falling->Velocity(), {0, -9.81f * 0.2f, 0});
    // Semi-implicit steps: the fall after n steps is g dt² (1 + ... + n).
    EXPECT_NEAR(falling->GetTransform()->Position().y, 10 - 9.81f * 0.0004f * 55, 1e-4);
    EXPECT_EQ(floating->GetTransform()->Position(), Vec3(5, 10, 0));
    EXPECT_EQ(floating->Velocity(), Vec3(0, 0, 0));

    // Switching gravity off leaves the body coasting; the world's gravity can change.
    falling->SetUseGravity(false);
    Vec3 v = falling->Velocity();
    Frame(3);
    ExpectNear(falling->Velocity(), v);
    physics.SetGravity({0, 0, -2});
    floating->SetUseGravity(true);
    Frame(5);
    ExpectNear(floating->Velocity(), {0, 0, -2 * 0.1f});
}

TEST_F(DynamicsTest, ForcesAndImpulsesChangeVelocityByTheirMode) {
    struct Case {
        const char* name;
        ForceMode mode;
        Vec3 push;
        int constraints;
        bool kinematic;
        bool afterStep;  // read the velocity after one step rather than at once
        Vec3 velocity;
    };
    const Case cases[] = {
        {"impulse", ForceMode::Impulse, {4, 0, 0}, 0, false, false, {2, 0, 0}},
        {"velocity change", ForceMode::VelocityChange, {3, 0, 0}, 0, false, false, {3, 0, 0}},
        {"force over a step", ForceMode::Force, {100, 0, 0}, 0, false, true, {1, 0, 0}},
        {"acceleration over a step",
         ForceMode::Acceleration,
         {10, 0, 0},
         0,
         false,
         true,
         {0.2f, 0, 0}},
        {"force does nothing at once", ForceMode::Force, {100, 0, 0}, 0, false, false, {0, 0, 0}},
        {"frozen axis",
         ForceMode::Impulse,
         {4, 4, 0},
         Constraints::FreezePositionX,
         false,
         false,
         {0, 2, 0}},
        {"kinematic ignores", ForceMode::Impulse, {4, 0, 0}, 0, true, true, {0, 0, 0}},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* b = Ball({x += 5, 10, 0}, 2);
        b->SetConstraints(c.constraints);
        b->SetIsKinematic(c.kinematic);
        Frame();
        b->AddForce(c.push, c.mode);
        if (c.afterStep) Frame();
        ExpectNear(b->Velocity(), c.velocity);
    }
}

TEST_F(DynamicsTest, TorquesAndOffCentrePushesSpinTheBody) {
    // A solid ball of mass 2 and radius 0.5 has the moment of inertia 0.4 m r² = 0.2.
    Rigidbody* a = Ball({0, 10, 0}, 2);
    Rigidbody* b = Ball({5, 10, 0}, 2);
    Rigidbody* c = Ball({10, 10, 0}, 2);
    Frame();
    a->AddTorque({0, 0.1f, 0}, ForceMode::Impulse);
    ExpectNear(a->AngularVelocity(), {0, 0.5f * engine::math::kRadToDeg, 0}, 1e-3f);
    b->AddTorque({0, 90, 0}, ForceMode::VelocityChange);
    ExpectNear(b->AngularVelocity(), {0, 90, 0}, 1e-3f);
    // An impulse along z one unit to the right of the centre: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    c->AddForceAtPosition({0, 0, 1}, c->WorldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
    ExpectNear(c->Velocity(), {0, 0, 0.5f});
    ExpectNear(c->AngularVelocity(), {0, -5 * engine::math::kRadToDeg, 0}, 1e-3f);

    // The spin turns the body about world y, writing the node.
    Frame(10);
    float turned = engine::math::Angle(Quat(1, 0, 0, 0), b->GetTransform()->Rotation());
    EXPECT_NEAR(turned, 90 * 0.2f, 0.05f);
}

TEST_F(DynamicsTest, ExplosionsPushAwayFromTheCentreWeakeningWithDistance) {
    struct Case {
        const char* name;
        Vec3 at;  // relative to the blast at (0, 10, 0)
        float radius;
        float upwards;
        Vec3 velocity;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {"halfway to the edge", {2, 0, 0}, 4, 0, {5, 0, 0}},
        {"beyond the radius", {5, 0, 0}, 4, 0, {0, 0, 0}},
        {"no radius: full force", {0, 0, 30}, 0, 0, {0, 0, 10}},
        {"lifted by the upwards modifier", {2, 0, 0}, 4, 2, {5 * d, 5 * d, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        SceneObject* o = world.CreateObject("Piece");
        o->GetTransform()->SetPosition(Vec3(0, 10, 0) + c.at);
        o->AddComponent<engine::BoxCollider>();
        auto* b = o->AddComponent<Rigidbody>();
        b->SetUseGravity(false);
        b->AddExplosionForce(10, {0, 10, 0}, c.radius, c.upwards, ForceMode::Impulse);
        ExpectNear(b->Velocity(), c.velocity);
    }
}

TEST_F(DynamicsTest, APieceResetFromCodeIsThrownFromWhereItWasPut) {
    // The steps of breaking an object apart, all in one frame: put the kinematic piece back,
    // stop it, hand it to the simulation and blast it. The blast sees the new place at once.
    SceneObject* model = Object("Exploded", {0, 0, 0});
    SceneObject* piece = Object("Piece", {0, 0, 0}, "Untagged", model->GetTransform());
    Box(piece, {0.2f, 0.2f, 0.2f});
    Rigidbody* b = Kinematic(piece);
    b->SetUseGravity(false);
    Frame();
    piece->GetTransform()->SetLocalPosition({1, 0, 0});
    piece->GetTransform()->SetLocalRotation(Quat(1, 0, 0, 0));
    b->SetVelocity({0, 0, 0});
    b->SetAngularVelocity({0, 0, 0});
    b->SetIsKinematic(false);
    b->AddExplosionForce(10, {0, 0, 0}, 2, 0, ForceMode::Impulse);
    ExpectNear(b->Velocity(), {5, 0, 0});
    Frame();
    ExpectNear(piece->GetTransform()->Position(), {1 + 5 * 0.02f, 0, 0});
}

TEST_F(DynamicsTest, APinnedBodyTipsWhenAKinematicBodySweepsIntoItButStaysInPlace) {
    // A standing capsule with frozen position and no gravity, like the course's capsules, and a
    // kinematic box passing through its upper half; once by writing the node, once by sweeping.
    for (bool sweep : {false, true}) {
        SCOPED_TRACE(sweep ? "MovePosition" : "node writes");
        engine::World world;
        std::vector<std::string> log;
        SceneObject* pin = world.CreateObject("Capsule");
        pin->SetTag("Capsule");
        pin->GetTransform()->SetPosition({0, 1, 0});
        phystest::MakeCoursePin(pin);
        pin->AddComponent<phystest::Recorder>(&log, "capsule");
        SceneObject* pusher = world.CreateObject("Disc");
        pusher->SetTag("Disc");
        pusher->GetTransform()->SetPosition({-1, 1.6f, 0});
        pusher->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.3f, 0.5f});
        auto* kin = pusher->AddComponent<Rigidbody>();
        kin->SetIsKinematic(true);

        for (int i = 1; i <= 20; ++i) {
            Vec3 p(-1 + 0.1f * static_cast<float>(i), 1.6f, 0);
            if (sweep)
                kin->MovePosition(p);
            else
                pusher->GetTransform()->SetPosition(p);
            world.StepSeconds(phystest::kStep);
        }
        EXPECT_EQ(pin->GetTransform()->Position(), Vec3(0, 1, 0));
        float tipped = engine::math::Angle(Quat(1, 0, 0, 0), pin->GetTransform()->Rotation());
        EXPECT_GT(tipped, 5.0f);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "capsule.ContactBegin:Disc");
    }
}

TEST_F(DynamicsTest, FrozenRotationKeepsTheBodyUnturned) {
    Rigidbody* b = Ball();
    b->SetConstraints(Constraints::FreezeRotation);
    Frame();
    b->AddForceAtPosition({0, 0, 1}, b->WorldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
    b->AddTorque({1, 1, 1}, ForceMode::Impulse);
    Frame(5);
    EXPECT_EQ(b->AngularVelocity(), Vec3(0, 0, 0));
    EXPECT_EQ(b->GetTransform()->Rotation(), Quat(1, 0, 0, 0));
    ExpectNear(b->Velocity(), {0, 0, 1});
}

TEST_F(DynamicsTest, DragSlowsBodiesEveryStep) {
    Rigidbody* b = Ball();
    b->SetDrag(2);
    b->SetAngularDrag(1);
    b->SetVelocity({1, 0, 0});
    b->SetAngularVelocity({0, 100, 0});
    Frame(3);
    float k = 1 / (1 + 2 * 0.02f), ka = 1 / (1 + 1 * 0.02f);
    ExpectNear(b->Velocity(), {k * k * k, 0, 0});
    ExpectNear(b->AngularVelocity(), {0, 100 * ka * ka * ka, 0}, 1e-3f);
}

TEST_F(DynamicsTest, WritingTheNodeMovesTheBodyAndKeepsItsVelocity) {
    Rigidbody* b = Ball({0, 10, 0});
    b->SetVelocity({1, 0, 0});
    Frame();
    b->GetTransform()->SetPosition({10, 10, 0});
    Frame();
    ExpectNear(b->GetTransform()->Position(), {10.02f, 10, 0});
    ExpectNear(b->Velocity(), {1, 0, 0});

    // A tween setting the node upright each frame: the body takes the written rotation.
    b->SetAngularVelocity({0, 0, 0});
    b->GetTransform()->SetRotation(engine::math::Euler({0, 1, 0}));
    Frame();
    EXPECT_NEAR(engine::math::Angle(b->GetTransform()->Rotation(), engine::math::Euler({0, 1, 0})),
                0, 1e-3);

    // Moving the parent moves a body below it.
    SceneObject* group = Object("Group", {0, 0, 0});
    SceneObject* child = Object("Child", {0, 20, 0}, "Untagged", group->GetTransform());
    Sphere(child);
    Rigidbody* cb = Dynamic(child, false);
    Frame();
    group->GetTransform()->SetPosition({3, 0, 0});
    Frame();
    ExpectNear(cb->GetTransform()->Position(), {3, 20, 0});
    ExpectNear(cb->Position(), {3, 20, 0});
}

TEST_F(DynamicsTest, KinematicBodiesFollowTheirNodeAndSweepWithMovePosition) {
    SceneObject* o = Object("Mover", {0, 0, 0});
    Box(o);
    Rigidbody* k = Kinematic(o);
    Frame();
    // A written node is a jump: no velocity for the solver.
    o->GetTransform()->SetPosition({1, 0, 0});
    Frame();
    EXPECT_EQ(k->Position(), Vec3(1, 0, 0));
    ExpectNear(k->Velocity(), {0, 0, 0});
    // A sweep carries the velocity of the move, and the node follows at the step.
    k->MovePosition({1.1f, 0, 0});
    EXPECT_EQ(o->GetTransform()->Position(), Vec3(1, 0, 0));
    Frame();
    ExpectNear(o->GetTransform()->Position(), {1.1f, 0, 0});
    ExpectNear(k->Velocity(), {5, 0, 0}, 1e-3f);
    Frame();
    ExpectNear(k->Velocity(), {0, 0, 0});
}

// A small scene with everything moving: falling, tumbling and resting bodies and a sweeping
// kinematic body. Returns every pose after `frames` frames, as raw floats.
std::vector<float> RunScene(int frames) {
    engine::World world;
    SceneObject* ground = world.CreateObject("Ground");
    ground->GetTransform()->SetRotation(engine::math::Euler({5, 0, 3}));
    ground->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    std::vector<SceneObject*> moving;
    for (int i = 0; i < 6; ++i) {
        SceneObject* o = world.CreateObject("Body");
        o->GetTransform()->SetPosition(
            {static_cast<float>(i % 3) * 0.7f - 0.7f, 2.0f + static_cast<float>(i), 0.3f * i});
        o->GetTransform()->SetRotation(engine::math::Euler({10.0f * i, 20.0f * i, 0}));
        if (i % 2)
            o->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 0.4f, 0.8f});
        else
            o->AddComponent<engine::CapsuleCollider>()->SetRadius(0.25f);
        o->AddComponent<Rigidbody>()->SetMass(1.0f + static_cast<float>(i));
        moving.push_back(o);
    }
    SceneObject* sweeper = world.CreateObject("Sweeper");
    sweeper->AddComponent<engine::CylinderCollider>()->SetRadius(0.4f);
    sweeper->AddComponent<Rigidbody>()->SetIsKinematic(true);
    moving.push_back(sweeper);
    for (int f = 0; f < frames; ++f) {
        float a = 0.05f * static_cast<float>(f);
        sweeper->GetTransform()->SetPosition({1.5f * std::cos(a), 1.0f, 1.5f * std::sin(a)});
        world.StepSeconds(phystest::kStep);
    }
    std::vector<float> out;
    for (SceneObject* o : moving) {
        Vec3 p = o->GetTransform()->Position();
        Quat q = o->GetTransform()->Rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
}

TEST(PhysicsDeterminism, TheSameSceneSteppedTwiceGivesBitIdenticalPoses) {
    std::vector<float> first = RunScene(150);
    // Another world in between shifts every handle and allocation of the second run.
    auto noise = std::make_unique<engine::World>();
    for (int i = 0; i < 7; ++i)
        noise->CreateObject("x")->AddComponent<engine::SphereCollider>();
    std::vector<float> second = RunScene(150);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The bodies did move: the comparison is not of a still scene.
    std::vector<float> early = RunScene(1);
    EXPECT_NE(std::memcmp(first.data(), early.data(), first.size() * sizeof(float)), 0);
}

}  // namespace

namespace {

TEST_F(DynamicsTest, ABodyAtRestSleepsUntilATouchOrAVelocityWakesIt) {
    // A standing capsule like the course's, and a kinematic box written towards it.
    SceneObject* pin = nullptr;
    Rigidbody* body = CoursePin(pin);
    Record(pin, "capsule");
    SceneObject* pusher = Object("Pusher", {-3, 1.6f, 0}, "Disc");
    Box(pusher, {0.5f, 0.3f, 0.5f});
    Kinematic(pusher);

    Frame(3);
    EXPECT_TRUE(body->IsSleeping());
    // The box's edge passes the capsule's at x = -0.5: the step of x = -0.45 is the first touch.
    int touched = -1;
    for (int i = 1; i <= 10 && touched < 0; ++i) {
        pusher->GetTransform()->SetPosition({-1.05f + 0.1f * static_cast<float>(i), 1.6f, 0});
        Frame();
        if (!Take().empty()) touched = i;
        if (touched < 0) {
            EXPECT_TRUE(body->IsSleeping()) << "step " << i;
        }
    }
    EXPECT_EQ(touched, 6);
    EXPECT_FALSE(body->IsSleeping());
    Frame();
    EXPECT_GT(engine::math::Angle(Quat(1, 0, 0, 0), pin->GetTransform()->Rotation()), 0.0f);

    // A free body at rest sleeps; a velocity from code moves it in the next step.
    SceneObject* ball = Object("Ball", {5, 0, 0});
    Sphere(ball);
    Rigidbody* free = Dynamic(ball, false);
    Frame(3);
    EXPECT_TRUE(free->IsSleeping());
    free->SetVelocity({1, 0, 0});
    Frame();
    EXPECT_FALSE(free->IsSleeping());
    EXPECT_NEAR(ball->GetTransform()->Position().x, 5.02f, 1e-5f);
    // Writing the node of a sleeping body moves it, and it sleeps again where it was put.
    free->SetVelocity({0, 0, 0});
    Frame(3);
    ASSERT_TRUE(free->IsSleeping());
    ball->GetTransform()->SetPosition({6, 0, 0});
    Frame();
    EXPECT_EQ(free->Position(), Vec3(6, 0, 0));
    Frame(2);
    EXPECT_TRUE(free->IsSleeping());
    EXPECT_EQ(ball->GetTransform()->Position(), Vec3(6, 0, 0));
}

}  // namespace

namespace {

TEST_F(DynamicsTest, ASpinningDownBodyCoastsWithItsVelocityUntilATouchWakesIt) {
    // A course capsule set spinning, left to its angular drag.
    SceneObject* pin = nullptr;
    Rigidbody* body = CoursePin(pin);
    constexpr float kDrag = 5;
    body->SetAngularDrag(kDrag);
    Record(pin, "capsule");
    // (At some angles the pose flips between two neighbouring values however small the spin,
    // and the body stays awake; this one settles.)
    constexpr float kSpin = 180;
    body->SetAngularVelocity({0, kSpin, 0});

    // Every step divides the spin by (1 + drag * dt), awake or coasting. The first steps turn the
    // capsule; once the spin no longer turns it by a bit it coasts: it sleeps with its spin, and
    // a step it sleeps through leaves it where it was. (Its spin, smaller at every step, may turn
    // it by a bit once more: then it is stepped awake, as ever.)
    const float dt = static_cast<float>(phystest::kStep);
    float spin = glm::radians(kSpin);
    int coasting = 0;
    for (int i = 0; i < 400; ++i) {
        const Quat before = pin->GetTransform()->Rotation();
        Frame();
        spin /= 1 + kDrag * dt;
        ASSERT_FLOAT_EQ(body->AngularVelocity().y, glm::degrees(spin)) << "step " << i;
        if (body->IsSleeping()) {
            ++coasting;
            ASSERT_EQ(pin->GetTransform()->Rotation(), before) << "step " << i;
        }
    }
    EXPECT_GT(coasting, 100);
    EXPECT_GT(body->AngularVelocity().y, 0.0f);
    const Quat still = pin->GetTransform()->Rotation();
    EXPECT_GT(engine::math::Angle(Quat(1, 0, 0, 0), still), 0.0f) << "the spin turned it first";

    // A kinematic box passing through it touches it, wakes it and turns it.
    SceneObject* pusher = Object("Pusher", {-3, 1.6f, 0}, "Disc");
    Box(pusher, {0.5f, 0.3f, 0.5f});
    Kinematic(pusher);
    Frame();
    ASSERT_TRUE(body->IsSleeping());
    bool touched = false;
    for (int i = 1; i <= 10 && !touched; ++i) {
        pusher->GetTransform()->SetPosition({-1.05f + 0.1f * static_cast<float>(i), 1.6f, 0});
        Frame();
        touched = !Take().empty();
    }
    ASSERT_TRUE(touched);
    EXPECT_FALSE(body->IsSleeping());
    Frame();
    EXPECT_NE(pin->GetTransform()->Rotation(), still);
}

}  // namespace
