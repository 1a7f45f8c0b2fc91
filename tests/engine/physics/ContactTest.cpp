// Contact and trigger reports: which pairs report, the begin/stay/end sequence, the touching rule,
// and ends caused by disabling or destroying one side.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using engine::Contact;
using engine::Ref;
using engine::SceneObject;
using phystest::PhysicsTest;
using phystest::Recorder;
using phystest::Vec3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ContactTest : public PhysicsTest {
protected:
    // A static unit box "Wall" at the origin and a kinematic ball of radius 0.5 "Ball" far to
    // its left.
    void SetUp() override {
        wall = Object("Wall", {0, 0, 0}, "Wall");
        Box(wall);
        wallRec = Record(wall, "wall");
        ball = Object("Ball", {-3, 0, 0}, "Ball");
        Sphere(ball);
        Kinematic(ball);
        ballRec = Record(ball, "ball");
    }
    void PlaceBall(float x) { ball->GetTransform()->SetPosition({x, 0, 0}); }

    SceneObject* wall = nullptr;
    SceneObject* ball = nullptr;
    Recorder* wallRec = nullptr;
    Recorder* ballRec = nullptr;
};

TEST_F(ContactTest, KinematicIntoStaticBeginsStaysEveryStepAndEndsOnBothSides) {
    Frame();
    EXPECT_THAT(Take(), IsEmpty());

    PlaceBall(-0.8f);  // 0.2 deep
    Frame();
    EXPECT_THAT(Take(), ElementsAre("wall.ContactBegin:Ball", "ball.ContactBegin:Wall"));
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_THAT(Take(), ElementsAre("wall.ContactStay:Ball", "ball.ContactStay:Wall"));
    }
    PlaceBall(-3);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("wall.ContactEnd:Ball", "ball.ContactEnd:Wall"));
    Frame(2);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(physics.TouchingPairCount(), 0u);

    // Seen from each side: the other side's parts, this side's parts, a normal pushing this side
    // out of the other.
    const Contact& onBall = ballRec->received.front();
    EXPECT_EQ(onBall.other, Ref<SceneObject>(wall));
    EXPECT_EQ(onBall.otherCollider.Get(), wall->GetComponent<engine::BoxCollider>());
    EXPECT_EQ(onBall.otherBody, nullptr);
    EXPECT_EQ(onBall.collider.Get(), ball->GetComponent<engine::SphereCollider>());
    EXPECT_EQ(onBall.body.Get(), ball->GetComponent<engine::Rigidbody>());
    EXPECT_FALSE(onBall.isTrigger);
    ASSERT_GE(onBall.pointCount, 1);
    EXPECT_NEAR(onBall.Normal().x, -1, 1e-4);
    EXPECT_NEAR(onBall.points[0].separation, -0.2f, 1e-4);
    EXPECT_NEAR(onBall.Point().x, -0.4f, 1e-4);  // midway between the surfaces at -0.3 and -0.5
    const Contact& onWall = wallRec->received.front();
    EXPECT_EQ(onWall.other, Ref<SceneObject>(ball));
    EXPECT_EQ(onWall.body, nullptr);
    EXPECT_NEAR(onWall.Normal().x, 1, 1e-4);
    const Contact& end = ballRec->received.back();
    EXPECT_EQ(end.pointCount, 0);

    // Kinematic bodies are not pushed.
    EXPECT_EQ(ball->GetTransform()->Position(), Vec3(-3, 0, 0));
}

TEST_F(ContactTest, TouchingStartsAtOverlapAndLastsUntilMoreThanTheKeepDistanceApart) {
    struct Move {
        float gap;  // between the surfaces
        bool touching;
    };
    // Approaching to within the keep distance does not start a contact; once started it survives
    // gaps up to the keep distance and ends beyond it.
    const Move moves[] = {{0.005f, false}, {-0.01f, true},  {0.005f, true},
                          {0.009f, true},  {0.015f, false}, {0.005f, false}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.gap);
        PlaceBall(-1.0f - m.gap);
        Frame();
        EXPECT_EQ(physics.TouchingPairCount(), m.touching ? 1u : 0u);
    }
    EXPECT_THAT(Take(), ElementsAre("wall.ContactBegin:Ball", "ball.ContactBegin:Wall",
                                    "wall.ContactStay:Ball", "ball.ContactStay:Wall",
                                    "wall.ContactStay:Ball", "ball.ContactStay:Wall",
                                    "wall.ContactEnd:Ball", "ball.ContactEnd:Wall"));
}

TEST_F(ContactTest, InAStepBeginsAndStaysComeBeforeEnds) {
    // The ball overlaps two boxes, then leaves the first: the second's stay comes before the
    // first's end, so a flag set on stay and cleared on end reads false until the next step.
    SceneObject* other = Object("Other", {-2, 0, 0}, "Other");
    Box(other);
    ball->GetComponent<engine::SphereCollider>()->SetRadius(0.6f);
    PlaceBall(-1);
    Frame();
    Take();
    PlaceBall(-1.8f);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("ball.ContactStay:Other", "wall.ContactEnd:Ball",
                                    "ball.ContactEnd:Wall"));
}

TEST_F(ContactTest, PairsReportWhenAtLeastOneSideIsABody) {
    enum class Kind { Static, Kinematic, Dynamic, StaticTrigger, KinematicTrigger };
    struct Case {
        const char* name;
        Kind a, b;
        const char* expectA;  // first report on a, or "" for none
    };
    const Case cases[] = {
        {"kinematic-static", Kind::Kinematic, Kind::Static, "a.ContactBegin:B"},
        {"kinematic-kinematic", Kind::Kinematic, Kind::Kinematic, "a.ContactBegin:B"},
        {"dynamic-static", Kind::Dynamic, Kind::Static, "a.ContactBegin:B"},
        {"dynamic-kinematic", Kind::Dynamic, Kind::Kinematic, "a.ContactBegin:B"},
        {"static-static", Kind::Static, Kind::Static, ""},
        {"static trigger-static", Kind::StaticTrigger, Kind::Static, ""},
        {"static trigger-kinematic", Kind::StaticTrigger, Kind::Kinematic, "a.TriggerBegin:B"},
        {"kinematic trigger-static", Kind::KinematicTrigger, Kind::Static, "a.TriggerBegin:B"},
        {"kinematic trigger-kinematic trigger", Kind::KinematicTrigger, Kind::KinematicTrigger,
         "a.TriggerBegin:B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        std::vector<std::string> log;
        auto make = [&](const char* name, Kind kind, float x) {
            SceneObject* o = world.CreateObject(name);
            o->SetTag(name);
            o->GetTransform()->SetPosition({x, 0, 0});
            o->AddComponent<engine::BoxCollider>()->SetIsTrigger(kind == Kind::StaticTrigger ||
                                                                 kind == Kind::KinematicTrigger);
            if (kind == Kind::Kinematic || kind == Kind::KinematicTrigger)
                o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
            if (kind == Kind::Dynamic) o->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
            return o;
        };
        SceneObject* a = make("A", c.a, 0);
        SceneObject* b = make("B", c.b, 0.9f);
        a->AddComponent<Recorder>(&log, "a");
        b->AddComponent<Recorder>(&log, "b");
        world.StepSeconds(phystest::kStep);
        if (*c.expectA) {
            std::string hook =
                std::string(c.expectA).substr(2, std::string(c.expectA).find(':') - 2);
            EXPECT_THAT(log, ElementsAre(c.expectA, "b." + hook + ":A"));
        } else {
            EXPECT_THAT(log, IsEmpty());
        }
    }
}

TEST_F(ContactTest, TriggersReportOverlapsAndNeverPush) {
    // A kinematic trigger passes through a free dynamic box; the box stays where it is.
    SceneObject* box = Object("Crate", {0, 3, 0}, "Crate");
    Box(box);
    engine::Rigidbody* crate = Dynamic(box, false);
    Record(box, "crate");
    SceneObject* zone = Object("Zone", {-3, 3, 0}, "Zone");
    Sphere(zone)->SetIsTrigger(true);
    Kinematic(zone);
    Record(zone, "zone");

    for (float x : {-3.0f, -0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 3.0f}) {
        zone->GetTransform()->SetPosition({x, 3, 0});
        Frame();
    }
    EXPECT_THAT(
        Take(),
        ElementsAre("crate.TriggerBegin:Zone", "zone.TriggerBegin:Crate", "crate.TriggerStay:Zone",
                    "zone.TriggerStay:Crate", "crate.TriggerStay:Zone", "zone.TriggerStay:Crate",
                    "crate.TriggerStay:Zone", "zone.TriggerStay:Crate", "crate.TriggerStay:Zone",
                    "zone.TriggerStay:Crate", "crate.TriggerEnd:Zone", "zone.TriggerEnd:Crate"));
    EXPECT_EQ(box->GetTransform()->Position(), Vec3(0, 3, 0));
    EXPECT_EQ(crate->Velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(crate->AngularVelocity(), Vec3(0, 0, 0));
}

enum class How {
    DestroyObject,
    DestroyImmediate,
    DestroyCollider,
    DisableCollider,
    Deactivate,
    DisableBody,
    RemoveBody
};
struct BreakCase {
    const char* name;
    How how;
    bool queued;     // takes effect at the end of the frame
    bool wallHears;  // the wall's own components get the end too
};

class BreakContactTest : public ContactTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakContactTest, EndsTheContactForTheOtherSideAtTheNextStep) {
    const BreakCase& c = GetParam();
    PlaceBall(-0.8f);
    Frame();
    Take();
    Ref<SceneObject> wallRef(wall);
    switch (c.how) {
        case How::DestroyObject:
            w.Destroy(wall);
            break;
        case How::DestroyImmediate:
            w.DestroyImmediate(wall);
            break;
        case How::DestroyCollider:
            w.Destroy(wall->GetComponent<engine::BoxCollider>());
            break;
        case How::DisableCollider:
            wall->GetComponent<engine::BoxCollider>()->SetEnabled(false);
            break;
        case How::Deactivate:
            wall->SetActive(false);
            break;
        case How::DisableBody:
            ball->GetComponent<engine::Rigidbody>()->SetEnabled(false);
            break;
        case How::RemoveBody:
            w.Destroy(ball->GetComponent<engine::Rigidbody>());
            break;
    }
    std::vector<std::string> expected;
    if (c.queued) {
        Frame();  // still there during this frame's step
        expected = {"wall.ContactStay:Ball", "ball.ContactStay:Wall"};
    }
    if (c.wallHears) expected.push_back("wall.ContactEnd:Ball");
    expected.push_back("ball.ContactEnd:Wall");
    Frame();
    EXPECT_EQ(Take(), expected);
    const Contact& end = ballRec->received.back();
    EXPECT_EQ(end.otherTag, "Wall");
    EXPECT_EQ(end.pointCount, 0);
    if (!wallRef) {
        EXPECT_EQ(end.other, nullptr);
        EXPECT_EQ(end.otherCollider, nullptr);
    }
    Frame(2);
    EXPECT_THAT(Take(), IsEmpty());
}

// Once its body is gone the ball is a static collider, and static pairs never report.
INSTANTIATE_TEST_SUITE_P(
    Ways, BreakContactTest,
    ::testing::Values(BreakCase{"DestroyObject", How::DestroyObject, true, false},
                      BreakCase{"DestroyImmediate", How::DestroyImmediate, false, false},
                      BreakCase{"DestroyCollider", How::DestroyCollider, true, true},
                      BreakCase{"DisableCollider", How::DisableCollider, false, true},
                      BreakCase{"Deactivate", How::Deactivate, false, false},
                      BreakCase{"DisableBody", How::DisableBody, false, true},
                      BreakCase{"RemoveBody", How::RemoveBody, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, DestroyingObjectsFromTheirReportsIsSafe) {
    // The wall frees the ball at once from its begin, before the ball hears of it; later the
    // wall queues its own destruction from the end. Nothing freed is read (the sanitizer build
    // checks).
    Ref<SceneObject> ballRef(ball), wallRef(wall);
    wallRec->then = [&](const std::string& hook, const Contact&) {
        if (hook == "ContactBegin") w.DestroyImmediate(ball);
        if (hook == "ContactEnd") w.Destroy(wall);
    };
    PlaceBall(-0.8f);
    Frame(3);
    EXPECT_THAT(Take(), ElementsAre("wall.ContactBegin:Ball", "wall.ContactEnd:Ball"));
    EXPECT_FALSE(ballRef);
    EXPECT_FALSE(wallRef);
    EXPECT_EQ(physics.TouchingPairCount(), 0u);
}

TEST_F(ContactTest, AThrowingHookIsLoggedAndTheOtherSideStillHears) {
    auto sink = std::make_shared<engine::CaptureSink>();
    w.GetLog().AddSink(sink);
    wallRec->then = [](const std::string&, const Contact&) { throw std::runtime_error("boom"); };
    PlaceBall(-0.8f);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("wall.ContactBegin:Ball", "ball.ContactBegin:Wall"));
    EXPECT_TRUE(sink->Contains("Test.Recorder.OnContactBegin on 'Wall' threw: boom"));
}

TEST_F(ContactTest, CollidersFollowTheWorldScaleOfTheirObject) {
    struct Case {
        const char* name;
        Vec3 wallScale;
        float ballX;
        bool touching;
    };
    const Case cases[] = {
        {"unscaled, apart", {1, 1, 1}, -1.3f, false},
        {"box twice as wide", {2, 1, 1}, -1.3f, true},
        {"box wider only along z", {1, 1, 2}, -1.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall->GetTransform()->SetLocalScale(c.wallScale);
        PlaceBall(c.ballX);
        Frame();
        EXPECT_EQ(physics.TouchingPairCount(), c.touching ? 1u : 0u);
        PlaceBall(-5);
        Frame();
    }
    // A sphere takes the largest axis of its scale.
    ball->GetTransform()->SetLocalScale({1, 3, 1});
    wall->GetTransform()->SetLocalScale({1, 1, 1});
    PlaceBall(-1.9f);
    Frame();
    EXPECT_EQ(physics.TouchingPairCount(), 1u);
}

TEST_F(ContactTest, CollidersOfABodyFormOneShapeAndReportPerCollider) {
    // A kinematic body with a sphere on itself and a box on a child object above; the parts are
    // told apart, and the child's reports go to the child and to the body's object.
    SceneObject* arm = Object("Arm", {-3, 2, 0}, "Arm", ball->GetTransform());
    Box(arm, {1, 0.5f, 0.5f});
    Recorder* armRec = Record(arm, "arm");
    SceneObject* high = Object("High", {0, 2, 0}, "High");
    Box(high);
    Record(high, "high");

    PlaceBall(-0.8f);  // the ball touches the wall, and the arm, now at (-0.8, 2), the high box
    Frame();
    EXPECT_THAT(Take(), ElementsAre("wall.ContactBegin:Ball", "ball.ContactBegin:Wall",
                                    "arm.ContactBegin:High", "ball.ContactBegin:High",
                                    "high.ContactBegin:Arm"));
    EXPECT_EQ(armRec->received.front().collider.Get(), arm->GetComponent<engine::BoxCollider>());
    EXPECT_EQ(armRec->received.front().body.Get(), ball->GetComponent<engine::Rigidbody>());
    EXPECT_EQ(ballRec->received.back().collider.Get(), arm->GetComponent<engine::BoxCollider>());

    // Moving the arm within the body changes the compound without ending the ball's contact.
    arm->GetTransform()->SetLocalPosition({0, 4, 0});
    Frame();
    EXPECT_THAT(Take(),
                ElementsAre("wall.ContactStay:Ball", "ball.ContactStay:Wall", "arm.ContactEnd:High",
                            "ball.ContactEnd:High", "high.ContactEnd:Arm"));
}

// Moves its object into the wall in the physics-step hook.
class Mover : public engine::Component {
    DW_COMPONENT(Mover, "Test.Mover")

public:
    std::vector<std::string>* log = nullptr;
    void OnPhysicsStep() override {
        log->push_back("move");
        GetTransform()->SetPosition({-0.8f, 0, 0});
    }
};

TEST_F(ContactTest, ReportsRunThroughTheFrameLoopAfterThePhysicsStepHooks) {
    // The report of a step sees what the physics-step hooks did just before it.
    ball->AddComponent<Mover>()->log = &lines;
    Frame();
    EXPECT_THAT(Take(), ElementsAre("move", "wall.ContactBegin:Ball", "ball.ContactBegin:Wall"));
}

// Swings its object around the group's origin each frame, like the disc pair's controller.
class Swing : public engine::Component {
    DW_COMPONENT(Swing, "Test.Swing")

public:
    float degreesPerSecond = 180;
    void OnFrame() override {
        engine::Transform* t = GetTransform();
        t->RotateAround(t->Parent()->Position(), {0, 1, 0},
                        degreesPerSecond * GetWorld().GetTime().DeltaTime());
    }
};

/// A contact flag as the discs keep it: set on begin and stay, cleared on end.
class Flag : public engine::Component {
    DW_COMPONENT(Flag, "Test.Flag")

public:
    bool inside = false;
    int rises = 0;
    void OnContactBegin(const Contact&) override { Set(true); }
    void OnContactStay(const Contact&) override { Set(true); }
    void OnContactEnd(const Contact&) override { Set(false); }

private:
    void Set(bool v) {
        rises += v && !inside;
        inside = v;
    }
};

TEST_F(ContactTest, ASwungDiscTouchesACapsuleOnceAndLeavesItTippedWhereItStood) {
    // A kinematic disc swung around its group at 60 frames a second crosses a capsule that has a
    // frozen position and no gravity, twice round.
    SceneObject* group = Object("Group", {0, 0.5f, 0});
    SceneObject* disc = Object("Disc", {1.5f, 0.5f, 0}, "Disc", group->GetTransform());
    auto* shape = disc->AddComponent<engine::CylinderCollider>();
    shape->SetRadius(0.5f);
    shape->SetHeight(0.2f);
    Kinematic(disc);
    disc->AddComponent<Swing>();
    Flag* flag = disc->AddComponent<Flag>();
    SceneObject* capsule = Object("Capsule", {0, 1, 1.5f}, "Capsule");
    auto* body = phystest::MakeCoursePin(capsule);
    body->SetAngularDrag(5);
    Record(capsule, "capsule");

    int framesInside = 0;
    float tipped = 0;
    for (int f = 0; f < 240; ++f) {
        w.StepSeconds(1.0 / 60);
        framesInside += flag->inside;
        tipped = std::max(tipped, engine::math::Angle(phystest::Quat(1, 0, 0, 0),
                                                      capsule->GetTransform()->Rotation()));
    }
    std::vector<std::string> got = Take();
    std::erase(got, "capsule.ContactStay:Disc");
    EXPECT_THAT(got, ElementsAre("capsule.ContactBegin:Disc", "capsule.ContactEnd:Disc",
                                 "capsule.ContactBegin:Disc", "capsule.ContactEnd:Disc"));
    EXPECT_EQ(flag->rises, 2);
    EXPECT_GT(framesInside, 10);
    EXPECT_FALSE(flag->inside);
    EXPECT_EQ(capsule->GetTransform()->Position(), Vec3(0, 1, 1.5f));
    EXPECT_GT(tipped, 1.0f);
}

}  // namespace
