// Raycasts and sphere overlaps, how the physics world is reached and owned, and the serialized
// fields of the physics types.

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using engine::Collider;
using engine::QueryTriggers;
using engine::Ref;
using engine::SceneObject;
using phystest::PhysicsTest;
using phystest::Vec3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The boxes stand in a row with gaps between them: the trigger covers x from 1 to 2, the near box
// 2.5 to 3.5 and the far box 5.5 to 6.5. The distances and radii in the tests follow from these
// spans, so moving or resizing a box here changes what they must expect.
class QueryTest : public PhysicsTest {
protected:
    // Along +x from the origin: a unit box at x = 3, a trigger box at x = 1.5, a unit box at x = 6.
    void SetUp() override {
        // The order of creation matters as well as the places: overlap results come in the order
        // of enabling, so near, zone, far is the order expected there, although zone stands closer
        // to the origin than near.
        near = Object("Near", {3, 0, 0}, "Near");
        nearBox = Box(near);
        zone = Object("Zone", {1.5f, 0, 0}, "Zone");
        zoneBox = Box(zone);
        zoneBox->SetIsTrigger(true);
        far = Object("Far", {6, 0, 0}, "Far");
        farBox = Box(far);
    }
    SceneObject *near = nullptr, *zone = nullptr, *far = nullptr;
    engine::BoxCollider *nearBox = nullptr, *zoneBox = nullptr, *farBox = nullptr;
};

TEST_F(QueryTest, RaycastFindsTheNearestColliderWithinReach) {
    auto hit = physics.Raycast({0, 0, 0}, {2, 0, 0});  // the direction need not be unit length
    ASSERT_TRUE(hit);
    // The ray crosses the trigger first, from x = 1 to 2, but without QueryTriggers::Collide a
    // trigger is passed over.
    EXPECT_EQ(hit->collider.Get(), nearBox);
    EXPECT_EQ(hit->object, Ref<SceneObject>(near));
    EXPECT_EQ(hit->body, nullptr);
    // The near face is at 3 - 0.5 = 2.5. The direction given has length 2, so a distance counted
    // in multiples of it would come out as 1.25; this pins the distance to world units.
    EXPECT_NEAR(hit->distance, 2.5f, 1e-4);
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-4);
    EXPECT_NEAR(hit->normal.x, -1, 1e-4);

    // Three ways to miss: a reach of 2.4 ends 0.1 short of the face at 2.5, nothing stands along
    // +y, and a zero direction gives no hit at all.
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 2.4f));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}));

    auto trigger = physics.Raycast({0, 0, 0}, {1, 0, 0}, 100, QueryTriggers::Collide);
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->collider.Get(), zoneBox);

    // A ray starting inside a collider passes out of it to the next one, whatever its shape.
    auto fromInside = physics.Raycast({3, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(fromInside);
    // The ray starts at the centre of the near box, so the next face it can enter is the far box's
    // at 5.5.
    EXPECT_EQ(fromInside->collider.Get(), farBox);
    // With radius 0.3 at x = 4.2 the capsule fits in the gap between 3.5 and 5.5, so a ray from
    // its centre starts inside the capsule alone and must go on to the far box.
    SceneObject* round = Object("Round", {4.2f, 0, 0});
    auto* capsule = round->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.3f);
    auto* sphere = Sphere(Object("Ball", {4.2f, 0, 3}));
    auto inCapsule = physics.Raycast({4.2f, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(inCapsule);
    EXPECT_EQ(inCapsule->collider.Get(), farBox);
    // Nothing else stands at z = 3, so leaving the ball ends in a miss. The next ray starts
    // outside at x = 2 and does find the ball, which shows that the miss comes from the starting
    // point and not from a ball that queries cannot see.
    EXPECT_FALSE(physics.Raycast({4.2f, 0, 3}, {1, 0, 0}));
    EXPECT_EQ(physics.Raycast({2, 0, 3}, {1, 0, 0})->collider.Get(), sphere);
}

TEST_F(QueryTest, QueriesSeeTheSceneAsItIsNow) {
    // Moved, disabled and newly added colliders count at once, without waiting for a step.
    near->GetTransform()->SetPosition({3, 5, 0});
    auto hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    // The near box now spans y from 4.5 to 5.5, clear of the ray, and the next thing on the x axis
    // is the far box.
    EXPECT_EQ(hit->collider.Get(), farBox);
    farBox->SetEnabled(false);
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}));
    SceneObject* body = Object("Body", {4, 0, 0}, "Body");
    auto* sphere = Sphere(body);
    // The body is added after its collider and no step follows, yet the hit below must already
    // name it: a query has to pick up new bodies as well as new colliders.
    auto* rb = Kinematic(body);
    hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), sphere);
    EXPECT_EQ(hit->body.Get(), rb);
    // The sphere's default radius is 0.5, so its near side is at 4 - 0.5 = 3.5.
    EXPECT_NEAR(hit->distance, 3.5f, 1e-4);
}

TEST_F(QueryTest, RaycastNamesTheColliderOfABodyThatWasHit) {
    SceneObject* body = Object("Body", {0, 10, 0}, "Body");
    Box(body);
    auto* rb = Kinematic(body);
    // Object takes a world position even with a parent. Were (3, 10, 0) local to the body at y =
    // 10, the arm would stand at y = 20 and the hit below would not be at 10.5.
    SceneObject* arm = Object("Arm", {3, 10, 0}, "Arm", body->GetTransform());
    auto* armSphere = Sphere(arm);
    // The ray falls at x = 3, well clear of the body's own box, which spans x from -0.5 to 0.5.
    // The hit must name the child's collider and object, while the body is the one on the parent.
    auto hit = physics.Raycast({3, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), armSphere);
    EXPECT_EQ(hit->object, Ref<SceneObject>(arm));
    EXPECT_EQ(hit->body.Get(), rb);
    EXPECT_NEAR(hit->point.y, 10.5f, 1e-4);
}

TEST_F(QueryTest, OverlapSphereListsCollidersInTheOrderTheyWereEnabled) {
    // Unwraps the references to plain pointers, so that a result can be compared with the
    // fixture's colliders by identity and in order.
    auto refs = [](std::vector<Ref<Collider>> v) {
        std::vector<Collider*> out;
        for (auto& r : v)
            out.push_back(r.Get());
        return out;
    };
    // The sphere covers x from 2.3 to 6.7: it reaches both solid boxes, and the trigger, which
    // ends at 2, lies outside it.
    EXPECT_THAT(refs(physics.OverlapSphere({4.5f, 0, 0}, 2.2f)), ElementsAre(nearBox, farBox));
    // This sphere covers x from 0.8 to 3.2 and its centre touches the trigger's face, yet the near
    // box is listed first because it was enabled first. Sorting by distance would fail here.
    EXPECT_THAT(refs(physics.OverlapSphere({2, 0, 0}, 1.2f, QueryTriggers::Collide)),
                ElementsAre(nearBox, zoneBox));
    EXPECT_THAT(refs(physics.OverlapSphere({2, 0, 0}, 1.2f)), ElementsAre(nearBox));
    EXPECT_THAT(refs(physics.OverlapSphere({0, 5, 0}, 1)), IsEmpty());
}

TEST(PhysicsOwnership, TheWorldMakesOnePhysicsWorldOnFirstUseAndFreesItWithItself) {
    auto world = std::make_unique<engine::World>();
    // FindPhysics looks without creating, so a world with no physics parts has none. Adding the
    // collider below is what brings the physics world into being.
    EXPECT_EQ(engine::FindPhysics(*world), nullptr);
    SceneObject* o = world->CreateObject("Ball");
    o->AddComponent<engine::SphereCollider>();
    engine::PhysicsWorld* physics = engine::FindPhysics(*world);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(&engine::PhysicsOf(*world), physics);
    // A body and one step give the physics world live simulation state, so the reset below has
    // more to tear down than an idle collider.
    o->AddComponent<engine::Rigidbody>();
    world->StepSeconds(phystest::kStep);
    world.reset();  // the sanitizer build checks that nothing leaks or is read after this
}

TEST(PhysicsOwnership, APhysicsWorldMadeByTheCallerServesTheWorldUntilItGoes) {
    engine::World world;
    std::vector<std::string> log;
    {
        // Made before the first collider, so the colliders added below join this physics world and
        // no other one is created for them.
        engine::PhysicsWorld own(world);
        own.SetGravity({0, 0, 0});
        EXPECT_EQ(&engine::PhysicsOf(world), &own);
        SceneObject* a = world.CreateObject("A");
        a->AddComponent<engine::BoxCollider>();
        a->AddComponent<engine::Rigidbody>();
        a->AddComponent<phystest::Recorder>(&log, "a");
        // Neither object is given a position, so both boxes start in the same place and the first
        // step reports a contact. One entry is expected because a alone carries a Recorder.
        SceneObject* b = world.CreateObject("B");
        b->SetTag("B");
        b->AddComponent<engine::BoxCollider>();
        world.StepSeconds(phystest::kStep);
        EXPECT_THAT(log, ElementsAre("a.ContactBegin:B"));
        EXPECT_EQ(a->GetTransform()->Position().y, 0);  // no gravity in this one
    }
    // The world must forget the physics world when the block ends; a pointer kept here would
    // dangle in the next step.
    EXPECT_EQ(engine::FindPhysics(world), nullptr);
    world.StepSeconds(phystest::kStep);  // bodies left without a physics world just sit
    // Still the one entry from before: neither the end of the physics world nor the later step
    // sent the recorder another event.
    EXPECT_EQ(log.size(), 1u);
}

/// Collects the names of the fields a component visits.
class FieldNames final : public engine::FieldVisitor {
public:
    // Names are kept in the order visited, with lists and structs put in the same flat sequence as
    // plain values. Values are left as they are.
    std::vector<std::string> names;
    void Value(std::string_view n, bool&) override { names.emplace_back(n); }
    void Value(std::string_view n, int&) override { names.emplace_back(n); }
    void Value(std::string_view n, int64_t&) override { names.emplace_back(n); }
    void Value(std::string_view n, float&) override { names.emplace_back(n); }
    void Value(std::string_view n, double&) override { names.emplace_back(n); }
    void Value(std::string_view n, std::string&) override { names.emplace_back(n); }
    void Value(std::string_view n, engine::Vec2&) override { names.emplace_back(n); }
    void Value(std::string_view n, engine::Vec3&) override { names.emplace_back(n); }
    void Value(std::string_view n, engine::Vec4&) override { names.emplace_back(n); }
    void Value(std::string_view n, engine::Quat&) override { names.emplace_back(n); }
    void Value(std::string_view n, engine::Color&) override { names.emplace_back(n); }
    void Reference(std::string_view n, engine::Handle&, const engine::RefType&) override {
        names.emplace_back(n);
    }
    // Returns the size it was given, so visiting does not ask for a longer or shorter list.
    size_t BeginList(std::string_view n, size_t size) override {
        names.emplace_back(n);
        return size;
    }
    void EndList() override {}
    bool BeginStruct(std::string_view n) override {
        names.emplace_back(n);
        return true;
    }
    void EndStruct() override {}
};

TEST(PhysicsTypes, AreRegisteredByNameWithTheirSerializedFields) {
    engine::TypeRegistry types;
    engine::RegisterPhysicsTypes(types);
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    // The vectors are compared whole, so a renamed, missing, added or reordered field fails. The
    // names are the ones the serialized fields go by.
    const Case cases[] = {
        {"Rigidbody",
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints",
          "automaticCenterOfMass", "centerOfMass"}},
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"CylinderCollider", {"isTrigger", "center", "radius", "height", "direction"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto component = types.CreateComponent(c.type);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->TypeName(), c.type);
        // A new collector for each type, since names pile up in it.
        FieldNames names;
        component->Visit(names);
        EXPECT_EQ(names.names, c.fields);
    }
}

}  // namespace

namespace {

// A collider moved under a body joins that body at the next step (the world regroups after any
// change of the scene's structure), and leaves it again when moved back out.
TEST_F(PhysicsTest, ABodysShapeFollowsEveryChangeOfItsCollidersAfterStepsWithout) {
    // A body (under a scaled holder) whose sphere sits on a child node; each change below, made
    // after steps that changed nothing, moves the sphere's near side seen from the origin.
    SceneObject* holder = Object("Holder", {0, 0, 0});
    SceneObject* body = Object("Body", {5, 0, 0}, "Untagged", holder->GetTransform());
    Kinematic(body);
    // The part stands where the body does, so its local position is zero until a case below
    // changes it.
    SceneObject* part = Object("Part", {5, 0, 0}, "Untagged", body->GetTransform());
    auto* sphere = Sphere(part, 0.5f);
    auto nearSide = [&] {
        auto hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
        // A miss becomes -1, which no case expects, so it fails as an ordinary wrong number.
        return hit ? hit->distance : -1.0f;
    };
    Frame(2);
    EXPECT_NEAR(nearSide(), 4.5f, 1e-4f);
    struct Case {
        const char* what;
        std::function<void()> change;
        float nearSide;
    };
    // The changes pile up, so the cases depend on their order. Radius 1 about x = 5 puts the near
    // side at 4; a centre of -1 moves the sphere to 4 and the side to 3; the part's -1 gives 3 and
    // 2. Halved, the sphere's centre is at 2.5 - 0.5 - 0.5 = 1.5 and its radius 0.5, which gives
    // 1.
    const Case cases[] = {
        {"the collider's radius", [&] { sphere->SetRadius(1); }, 4.0f},
        {"the collider's centre",
         [&] {
             sphere->SetCenter({-1, 0, 0});
         },
         3.0f},
        {"the node between it and the body",
         [&] {
             part->GetTransform()->SetLocalPosition({-1, 0, 0});
         },
         2.0f},
        // Everything halves: the body stands at 2.5, the sphere's centre 1 further in.
        {"the scale above the body", [&] { holder->GetTransform()->SetLocalScale(Vec3(0.5f)); },
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // One frame must take the change in, and two quiet ones after it must neither lose it nor
        // apply it again.
        Frame();
        EXPECT_NEAR(nearSide(), c.nearSide, 1e-4f);
        Frame(2);
        EXPECT_NEAR(nearSide(), c.nearSide, 1e-4f);
    }
}

TEST_F(PhysicsTest, ReparentedColliderJoinsAndLeavesABody) {
    // The holder stands 10 away in z and has no collider, so every hit on the x axis below is the
    // box.
    SceneObject* holder = Object("Holder", {0, 0, 10});
    engine::Rigidbody* body = Kinematic(holder);
    SceneObject* box = Object("Box", {3, 0, 0});
    Box(box);
    Frame();
    auto hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body.Get(), nullptr);

    // The box must keep its world place when its parent changes. With its local position kept
    // instead, it would jump to z = 10 and the ray would miss.
    box->GetTransform()->SetParent(holder->GetTransform());
    Frame();
    hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body.Get(), body);

    box->GetTransform()->SetParent(nullptr);
    Frame();
    hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body.Get(), nullptr);
}

// A body that comes to an object, or goes from it, takes or leaves the colliders below it that
// were static; the rest of the scene stays as grouped.
TEST_F(PhysicsTest, ABodyAddedAboveStaticCollidersTakesThemAndLeavesThemWhenRemoved) {
    SceneObject* holder = Object("Holder", {0, 0, 10});
    SceneObject* box = Object("Box", {3, 0, 0}, "Untagged", holder->GetTransform());
    Box(box);
    SceneObject* other = Object("Other", {0, 3, 0});
    Box(other);
    Frame();
    auto bodyHit = [&](Vec3 direction) {
        auto hit = physics.Raycast({0, 0, 0}, direction);
        return hit ? hit->body.Get() : nullptr;
    };
    EXPECT_EQ(bodyHit({1, 0, 0}), nullptr);

    engine::Rigidbody* body = Kinematic(holder);
    Frame();
    EXPECT_EQ(bodyHit({1, 0, 0}), body);
    EXPECT_EQ(bodyHit({0, 1, 0}), nullptr);

    w.Destroy(body);
    Frame(2);
    auto hit = physics.Raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body.Get(), nullptr);
    EXPECT_EQ(hit->object.Get(), box);
}

// Bodies that go and bodies that come in one frame (a course replaced by the next): each new
// body has the shape its own colliders give, whether or not one that went had the same.
TEST_F(PhysicsTest, BodiesReplacedInOneFrameHaveTheirOwnShapes) {
    std::vector<SceneObject*> old;
    for (float x : {0.0f, 10.0f, 20.0f}) {
        old.push_back(Object("Old", {x, 0, 0}));
        Sphere(old.back(), 0.5f);
        Dynamic(old.back(), /*gravity=*/false)->SetCenterOfMass({0, 0, 0});
    }
    Frame();
    for (SceneObject* o : old)
        w.Destroy(o);
    w.FlushDestroyQueue();
    struct New {
        float x, radius, centerY, top;
    };
    const New kNew[] = {{0, 0.5f, 0, 0.5f}, {10, 0.8f, 0, 0.8f}, {20, 0.5f, 0.3f, 0.8f}};
    for (const New& n : kNew) {
        SceneObject* o = Object("New", {n.x, 0, 0});
        Sphere(o, n.radius)->SetCenter({0, n.centerY, 0});
        Dynamic(o, /*gravity=*/false)->SetCenterOfMass({0, 0, 0});
    }
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        for (const New& n : kNew) {
            auto hit = physics.Raycast({n.x, 5, 0}, {0, -1, 0});
            ASSERT_TRUE(hit) << n.x;
            EXPECT_NEAR(hit->point.y, n.top, 1e-4f) << n.x << " frame " << frame;
        }
    }
}

}  // namespace
