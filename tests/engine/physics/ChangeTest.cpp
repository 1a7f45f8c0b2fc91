// What a step looks at: only the colliders and bodies that changed or move, with the same play,
// bit for bit, as a step that looks at everything (PhysicsWorld::SetExhaustive).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Transform;
using phystest::Quat;
using phystest::Recorder;
using phystest::Vec3;

struct Trace {
    std::vector<float> values;  // every body, every frame
    std::vector<std::string> reports;
    int sleepingBodySteps = 0;
    std::map<std::string, Vec3> finalPositions;
};

/// A scene in which bodies rest, and are woken by every way there is: a kinematic body's touch,
/// an awake body running into one, a static collider brought onto one by a grandparent, a
/// parent moved (twice in a frame), a collider grown into a neighbour, a body turned kinematic
/// and back, gravity, a pending acceleration, a kinematic parent's sweep, a child collider
/// moved. Nodes are read only through their local values, which keep no cache, so that the
/// trace does not help the physics hear a move.
Trace Play(bool exhaustive) {
    engine::World w;
    engine::PhysicsWorld& physics = engine::PhysicsOf(w);
    physics.SetExhaustive(exhaustive);
    physics.SetGravity({0, 0, 0});
    Trace trace;
    std::map<std::string, Rigidbody*> bodies;

    auto object = [&](const std::string& name, Vec3 at, Transform* parent = nullptr) {
        SceneObject* o = w.CreateObject(name, parent);
        o->SetTag(name);
        o->GetTransform()->SetLocalPosition(at);
        o->AddComponent<Recorder>(&trace.reports, name);
        return o;
    };
    auto ball = [&](const std::string& name, Vec3 at, Transform* parent = nullptr) {
        SceneObject* o = object(name, at, parent);
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        auto* b = o->AddComponent<Rigidbody>();
        b->SetUseGravity(false);
        b->SetAngularDrag(0.05f);
        bodies[name] = b;
        return b;
    };
    auto pin = [&](const std::string& name, Vec3 at) {
        return bodies[name] = phystest::MakeCoursePin(object(name, at));
    };

    pin("pin0", {0, 1, 0});
    pin("pin1", {3, 1, 0});
    SceneObject* disc = object("disc", {-3, 1.6f, 0});
    disc->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.3f, 0.5f});
    disc->AddComponent<Rigidbody>()->SetIsKinematic(true);

    ball("resting", {0, 5, 0});
    Rigidbody* runner = ball("runner", {-4, 5, 0});

    Transform* grand = object("grand", {10, 0, 0})->GetTransform();
    Transform* parent = object("parent", {0, 0, 0}, grand)->GetTransform();
    object("wall", {0, 0, 0}, parent)->AddComponent<engine::BoxCollider>();
    Rigidbody* onWall = ball("onWall", {10, 2, 0});

    Transform* holder = object("holder", {14, 0, 0})->GetTransform();
    ball("carried", {0, 0, 0}, holder);

    Rigidbody* grower = ball("grower", {18, 0, 0});
    ball("neighbour", {19.2f, 0, 0});
    Rigidbody* turned = pin("turned", {22, 1, 0});
    Rigidbody* faller = ball("faller", {26, 0, 0});
    faller->SetUseGravity(true);
    Rigidbody* pushed = ball("pushed", {30, 0, 0});

    SceneObject* sweeper = object("sweeper", {34, 0, 0});
    sweeper->AddComponent<engine::BoxCollider>();
    Rigidbody* sweeping = sweeper->AddComponent<Rigidbody>();
    sweeping->SetIsKinematic(true);
    ball("rider", {0, 2, 0}, sweeper->GetTransform());

    SceneObject* shaped = object("shaped", {38, 0, 0});
    bodies["shaped"] = shaped->AddComponent<Rigidbody>();
    bodies["shaped"]->SetUseGravity(false);
    Transform* part = object("part", {0, 0, 0}, shaped->GetTransform())->GetTransform();
    part->GetSceneObject()->AddComponent<engine::BoxCollider>();

    const std::map<int, std::function<void()>> script = {
        {15,
         [&] {
             runner->SetVelocity({4, 0, 0});
         }},
        {40,
         [&] {
             grand->SetLocalPosition({10, 1.2f, 0});
         }},
        {50,
         [&] {
             onWall->SetVelocity({0, 0.1f, 0});
         }},
        {60,
         [&] {
             holder->SetLocalPosition({14, 0, 1});
         }},
        {65,
         [&] {
             holder->SetLocalPosition({14, 0, 2});
             holder->SetLocalPosition({14, 0.5f, 2});
         }},
        {70,
         [&] {
             grower->GetSceneObject()->GetComponent<engine::SphereCollider>()->SetRadius(0.8f);
         }},
        {80, [&] { turned->SetIsKinematic(true); }},
        {90, [&] { turned->SetIsKinematic(false); }},
        {95,
         [&] {
             turned->AddTorque({0, 1, 0}, ForceMode::Impulse);
         }},
        {100,
         [&] {
             physics.SetGravity({0, -1, 0});
         }},
        {105,
         [&] {
             pushed->AddForce({1, 0, 0}, ForceMode::Acceleration);
         }},
        {110,
         [&] {
             physics.SetGravity({0, 0, 0});
         }},
        {115,
         [&] {
             sweeping->MovePosition({34, 0, 1});
         }},
        {120,
         [&] {
             part->SetLocalPosition({0.5f, 0, 0});
         }},
    };
    for (int frame = 0; frame < 140; ++frame) {
        disc->GetTransform()->SetLocalPosition({-3 + 0.1f * static_cast<float>(frame), 1.6f, 0});
        if (auto it = script.find(frame); it != script.end()) it->second();
        trace.reports.push_back("frame " + std::to_string(frame));
        w.StepSeconds(phystest::kStep);
        for (auto& [name, b] : bodies) {
            Transform* t = b->GetTransform();
            Vec3 p = b->Position(), v = b->Velocity(), s = b->AngularVelocity();
            Vec3 lp = t->LocalPosition();
            Quat q = b->Rotation(), lq = t->LocalRotation();
            trace.values.insert(trace.values.end(),
                                {p.x, p.y, p.z, q.w,  q.x,  q.y,  q.z,  v.x,  v.y,  v.z,
                                 s.x, s.y, s.z, lp.x, lp.y, lp.z, lq.w, lq.x, lq.y, lq.z});
            trace.values.push_back(b->IsSleeping() ? 1.0f : 0.0f);
            trace.sleepingBodySteps += b->IsSleeping() ? 1 : 0;
        }
    }
    for (auto& [name, b] : bodies)
        trace.finalPositions[name] = b->Position();
    return trace;
}

TEST(PhysicsChanges, LookingOnlyAtWhatChangedPlaysAsLookingAtEverything) {
    const Trace everything = Play(true);
    const Trace changed = Play(false);
    ASSERT_EQ(everything.values.size(), changed.values.size());
    // The first frame that differs, if any, names what was missed.
    const size_t perFrame = changed.values.size() / 140;
    for (size_t i = 0; i < changed.values.size(); ++i)
        if (std::memcmp(&everything.values[i], &changed.values[i], sizeof(float)) != 0) {
            ADD_FAILURE() << "frame " << i / perFrame << ", value " << i % perFrame << ": "
                          << changed.values[i] << " instead of " << everything.values[i];
            break;
        }
    EXPECT_EQ(everything.reports.size(), changed.reports.size());
    for (size_t i = 0; i < std::min(everything.reports.size(), changed.reports.size()); ++i)
        if (everything.reports[i] != changed.reports[i]) {
            ADD_FAILURE() << "report " << i << ": " << changed.reports[i] << " instead of "
                          << everything.reports[i];
            break;
        }

    // The scene did what it is for: bodies slept, and every waking moved what it woke.
    EXPECT_GT(changed.sleepingBodySteps, 500);
    const auto& at = changed.finalPositions;
    EXPECT_GT(at.at("resting").x, 0.1f) << "run into";
    EXPECT_GT(at.at("onWall").y, 2.05f) << "pushed off the wall its grandparent brought";
    EXPECT_EQ(at.at("carried"), Vec3(14, 0.5f, 2)) << "moved with its parent";
    EXPECT_GT(at.at("neighbour").x, 19.25f) << "pushed by a grown collider";
    EXPECT_LT(at.at("faller").y, -0.01f) << "pulled by gravity";
    EXPECT_GT(at.at("pushed").x, 30.0f) << "accelerated";
    EXPECT_EQ(at.at("rider"), Vec3(34, 2, 1)) << "carried by a sweeping parent";
    auto begun = [&](const std::string& line) {
        return std::find(changed.reports.begin(), changed.reports.end(), line) !=
               changed.reports.end();
    };
    EXPECT_TRUE(begun("pin0.ContactBegin:disc"));
    EXPECT_TRUE(begun("pin1.ContactBegin:disc"));
    EXPECT_TRUE(begun("onWall.ContactBegin:wall"));
}

}  // namespace
