/*
 * Runs the spinner, the tree group, the bird and the batch reveal in small scenes built in code,
 * and compares what they do with values worked out by hand or from the world's clock. The rigs
 * build the objects, set the component's fields and only then call Awaken, because children and
 * settings are read when a component starts. Tests then step frames and look at transforms, active
 * flags and the component's own lists. The world's random generator is shared by everything in a
 * scene, so tests that depend on the draws seed it or read its seed before the first frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Contact.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/DealyedActivation.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/SimpleRotatorV2.h"
#include "game/gameplay/TreeSwinger.h"
#include "tests/game/scenery/SceneryTestSupport.h"

namespace scenery_test {
namespace {

using engine::Vec3;
using engine::math::AngleAxis;
using engine::math::kForward;
using engine::math::kRight;
using engine::math::kUp;

// Spinner ------------------------------------------------------------------------------------

// One second of turning at 90 degrees per second, about the spinner's own axes. Seen from above
// a positive turn about +y is clockwise: forward goes to the right.
TEST(SimpleRotatorV2, TurnsAtItsRateAboutItsOwnAxesInTheEnginesSense) {
    // The forward member is the expected heading of the spinner after the run, in world axes.
    struct Case {
        const char* name;
        engine::Quat start;
        Vec3 vector;
        float speed;
        Vec3 forward;  // after one second
    };
    const engine::Quat rolled = AngleAxis(90, kForward);  // its own up lies along world x
    // The rate about each own axis is the vector's component times the speed in degrees per
    // second, so 0.5 at 180 makes the same 90 degree turn as 1 at 90. The rolled spinner still
    // faces world forward at first, since a roll leaves that axis alone; its turn then goes about
    // its tilted up axis, which the expected value spells out in world terms.
    const Case cases[] = {
        {"clockwise from above", engine::math::Identity(), {0, 1, 0}, 90, kRight},
        {"negative speed turns back", engine::math::Identity(), {0, 1, 0}, -90, -kRight},
        {"rates add up with speed", engine::math::Identity(), {0, 0.5f, 0}, 180, kRight},
        {"own axis, not the world's",
         rolled,
         {0, 1, 0},
         90,
         AngleAxis(90, rolled * kUp) * kForward},
        {"stands still at speed 0", engine::math::Identity(), {0, 1, 0}, 0, kForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneryWorld rig;
        engine::SceneObject* spinner = rig.Object("Spinner");
        spinner->GetTransform()->SetRotation(c.start);
        auto* rotator = spinner->AddComponent<SimpleRotatorV2>();
        rotator->Speed = c.speed;
        rotator->RotationVector = c.vector;
        // Sixty frames of the default length make up the one second.
        rig.Frames(60);
        EXPECT_LT(AngleBetween(spinner->GetTransform()->Forward(), c.forward), 0.05f);
    }
}

// Trees ---------------------------------------------------------------------------------------

class TreeRig : public SceneryWorld {
public:
    // The trees become children of the group here, before Start, because the swinger collects its
    // children when it starts.
    explicit TreeRig(int treeCount) {
        engine::SceneObject* group = Object("Trees");
        swinger = Place<TreeSwinger>(group);
        for (int i = 0; i < treeCount; ++i)
            trees.push_back(Object("Tree_" + std::to_string(i), group->GetTransform()));
    }
    // Kept apart from the constructor so that a test can set the speeds, angles and randomness
    // first; each tree's values are drawn from them at the start. The one frame lets the
    // component's start run before the tree list is inspected.
    void Start() {
        std::vector<engine::SceneObject*> objects{swinger->GetSceneObject()};
        Awaken(objects);
        Frame();
    }
    float Time() { return world.GetTime().Time(); }

    TreeSwinger* swinger = nullptr;
    std::vector<engine::SceneObject*> trees;
};

// All randomness is zero here, so the pose at any time follows from the settings alone.
TEST(TreeSwinger, ATreeNodsAboutItsWindDirectionAndComesBackEachPeriod) {
    TreeRig rig(2);
    rig.swinger->swingSpeedX = 2.0f;
    rig.swinger->swingSpeedRandomnessX = 0;
    rig.swinger->swingMaxAngleX = 10;
    rig.swinger->swingMaxAngleRandomnessX = 0;
    rig.swinger->direction = 30;
    rig.swinger->directionRandomness = 0;
    rig.Start();

    ASSERT_EQ(rig.swinger->trees.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.swinger->trees[i].tree.Get(), rig.trees[i]->GetTransform()) << "in order";
        EXPECT_EQ(rig.swinger->trees[i].speedX, 2.0f) << "no randomness, no difference";
    }

    engine::Transform* tree = rig.trees[0]->GetTransform();
    float lowest = 1e9f, highest = -1e9f;
    // The 200 frames last about 3.3 s, a little more than the period of pi seconds, so the tree
    // reaches both ends of its swing.
    for (int i = 0; i < 200; ++i) {
        rig.Frame();
        // The nod is the largest angle times the sine of time times speed: at pi/4 seconds the
        // sine is 1 and the nod the full 10 degrees. The yaw stays at the wind direction of 30.
        const float nod = 10 * std::sin(rig.Time() * 2.0f);
        EXPECT_LT(engine::math::Angle(tree->Rotation(), engine::math::Euler({nod, 30, 0})), 0.05f);
        // The trunk's lean stays in the wind's vertical plane.
        const Vec3 up = tree->Up();
        // The cross product with up gives the horizontal direction square to the wind, so a zero
        // dot product means no sideways lean.
        const Vec3 wind = AngleAxis(30, kUp) * kForward;
        EXPECT_NEAR(glm::dot(up, glm::cross(kUp, wind)), 0, 1e-4f);
        // Both vectors have length one, so this is the sine of the lean, positive when the tree
        // tips with the wind.
        const float lean = glm::dot(up, wind);
        lowest = std::min(lowest, lean);
        highest = std::max(highest, lean);
    }
    // The sine of 10 degrees, about 0.174, is the largest lean to either side.
    const float tip = std::sin(10 * engine::math::kDegToRad);
    EXPECT_NEAR(highest, tip, 0.01f);
    EXPECT_NEAR(lowest, -tip, 0.01f);

    // A whole period later it stands as it did.
    const engine::Quat before = tree->Rotation();
    const double period = engine::math::kPi;  // 2 pi / 2
    // The period is cut into 100 equal steps instead of using the default frame, which would not
    // add up to pi exactly.
    rig.Frames(100, period / 100);
    EXPECT_LT(engine::math::Angle(tree->Rotation(), before), 0.05f);
}

TEST(TreeSwinger, WithYSwingingTheYawSwaysAboutZeroAndTheDirectionIsUnused) {
    TreeRig rig(1);
    rig.swinger->enableYAxisSwinging = true;
    rig.swinger->swingSpeedX = 1;
    rig.swinger->swingSpeedRandomnessX = 0;
    rig.swinger->swingMaxAngleX = 5;
    rig.swinger->swingMaxAngleRandomnessX = 0;
    rig.swinger->swingSpeedY = 0.5f;
    rig.swinger->swingSpeedRandomnessY = 0;
    rig.swinger->swingMaxAngleY = 40;
    rig.swinger->swingMaxAngleRandomnessY = 0;
    // Far from zero on purpose: were it added to the yaw, every comparison below would fail.
    rig.swinger->direction = 150;
    rig.Start();
    engine::Transform* tree = rig.trees[0]->GetTransform();
    for (int i = 0; i < 200; ++i) {
        rig.Frame();
        const float t = rig.Time();
        // The yaw has its own speed and largest angle. It peaks at 40 degrees after pi seconds,
        // which the 200 frames just reach.
        const Vec3 expected{5 * std::sin(t), 40 * std::sin(t * 0.5f), 0};
        EXPECT_LT(engine::math::Angle(tree->Rotation(), engine::math::Euler(expected)), 0.05f);
    }
}

TEST(TreeSwinger, EachTreeDrawsItsOwnValuesWithinTheRandomness) {
    TreeRig rig(12);
    rig.swinger->swingSpeedX = 1.5f;
    rig.swinger->swingSpeedRandomnessX = 0.5f;
    rig.swinger->swingSpeedY = 2;
    rig.swinger->swingSpeedRandomnessY = 0.25f;
    rig.swinger->swingMaxAngleX = 10;
    rig.swinger->swingMaxAngleRandomnessX = 3;
    rig.swinger->swingMaxAngleY = 90;
    rig.swinger->swingMaxAngleRandomnessY = 15;
    rig.swinger->direction = 45;
    rig.swinger->directionRandomness = 30;
    rig.Start();

    ASSERT_EQ(rig.swinger->trees.size(), 12u);
    std::set<float> speeds;
    for (const SwingingTree& t : rig.swinger->trees) {
        EXPECT_GE(t.speedX, 1.0f);
        EXPECT_LE(t.speedX, 2.0f);
        EXPECT_GE(t.speedY, 1.75f);
        EXPECT_LE(t.speedY, 2.25f);
        EXPECT_GE(t.maxAngleX, 7.0f);
        EXPECT_LE(t.maxAngleX, 13.0f);
        EXPECT_GE(t.maxAngleY, 75.0f);
        EXPECT_LE(t.maxAngleY, 105.0f);
        EXPECT_GE(t.direction, 15.0f);
        EXPECT_LE(t.direction, 75.0f);
        speeds.insert(t.speedX);
    }
    // Asks for more than half of the twelve speeds to differ rather than all, so a chance repeat
    // does not fail the test.
    EXPECT_GT(speeds.size(), 6u) << "the trees do not sway in step";

    // Edited settings: every tree stands up and draws again from the new ones.
    rig.swinger->swingSpeedX = 0.5f;
    rig.swinger->swingSpeedRandomnessX = 0;
    // No frame runs between this call and the checks, since the next one would sway the trees away
    // from upright again.
    rig.swinger->OnValidate();
    for (size_t i = 0; i < rig.trees.size(); ++i) {
        EXPECT_EQ(rig.swinger->trees[i].speedX, 0.5f);
        EXPECT_EQ(rig.trees[i]->GetTransform()->Rotation(), engine::math::Identity());
    }
}

// The group itself must not be turned in place of the missing trees.
TEST(TreeSwinger, WithoutChildrenItHasNothingToSway) {
    TreeRig rig(0);
    rig.Start();
    rig.Frames(30);
    EXPECT_TRUE(rig.swinger->trees.empty());
    EXPECT_EQ(rig.swinger->GetTransform()->Rotation(), engine::math::Identity());
    EXPECT_EQ(rig.Problems(), std::vector<std::string>{});
}

// Birds ---------------------------------------------------------------------------------------

// A bird flying -z towards an end marker, with a trigger volume in its way that is not the
// marker. The bird's body is kinematic, its collider a trigger, as in the scenery.
class BirdRig : public SceneryWorld {
public:
    // The speed range goes into the config before the bird is awakened, and the end is exclusive
    // unless both are equal. The marker also has to exist before Fill, which refers to it by name.
    BirdRig(int start, int end, Vec3 from = {0, 2, 4}) {
        config->GamePlay.BirdMovementRandomStartSpeed = start;
        config->GamePlay.BirdMovementRandomEndSpeed = end;
        engine::SceneObject* marker = Object("BirdEnd");
        marker->GetTransform()->SetPosition({0, 2.5f, -3});
        // Four high around y 2.5, the box spans 0.5 to 4.5 and so stands in the way of every
        // restart height between 1.25 and 3.5.
        marker->AddComponent<engine::BoxCollider>()->SetSize({20, 4, 0.5f});
        engine::SceneObject* other = Object("Cloud");
        // At z 1 the cloud lies between the start at 4 and the marker at -3, so each flight has to
        // cross it.
        other->GetTransform()->SetPosition({0, 2.5f, 1});
        auto* cloud = other->AddComponent<engine::BoxCollider>();
        cloud->SetSize({20, 4, 0.5f});
        cloud->SetIsTrigger(true);

        engine::SceneObject* bird = Object("Pigeon");
        bird->GetTransform()->SetPosition(from);
        // The bird flies along its own forward axis; half a turn about up points that towards -z.
        bird->GetTransform()->SetRotation(AngleAxis(180, kUp));
        auto* body = bird->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        bird->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        bird->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
        pigeon = Place<PigeonMovement>(bird);
        Fill(*pigeon, {{"m_EndPoint", {{"ref", "BirdEnd"}}}});
        Awaken({bird});
    }
    engine::Transform* Bird() const { return pigeon->GetTransform(); }

    PigeonMovement* pigeon = nullptr;
};

TEST(PigeonMovement, FliesAheadAtAWholeSpeedFromTheConfiguredRange) {
    std::set<float> seen;
    for (int i = 0; i < 40; ++i) {
        BirdRig rig(2, 5);
        // The speed is drawn in the first frame, so seeding after construction but before Frame is
        // early enough to decide it.
        rig.world.GetRandom().SetSeed(100 + i);
        rig.Frame();
        seen.insert(rig.pigeon->Speed());
    }
    // Comparing whole sets checks both sides: 2, 3 and 4 must all turn up in the 40 draws, and
    // nothing else may.
    EXPECT_EQ(seen, (std::set<float>{2, 3, 4})) << "5 is excluded";

    // Equal bounds give that very speed, which lets the flight tests know it in advance: 3 per
    // second for half a second is 1.5.
    BirdRig rig(3, 3);
    rig.Frame();
    EXPECT_EQ(rig.pigeon->Speed(), 3);
    const Vec3 start = rig.Bird()->Position();
    rig.Frames(30);
    EXPECT_NEAR(glm::length(rig.Bird()->Position() - (start + Vec3(0, 0, -1.5f))), 0, 1e-3f)
        << "half a second along its own forward axis";
}

// It passes through the cloud untouched, meets the marker and starts over at the far side on the
// same heading, then flies the course again.
TEST(PigeonMovement, StartsOverAtTheFarSideOnlyAtItsEndMarker) {
    BirdRig rig(4, 4);
    const engine::Quat heading = rig.Bird()->Rotation();
    float lastZ = rig.Bird()->Position().z;
    int restarts = 0;
    std::vector<Vec3> restartsAt;
    for (int i = 0; i < 60 * 8; ++i) {
        rig.Frame();
        const Vec3 p = rig.Bird()->Position();
        // The bird only ever flies towards smaller z, so a rise from one frame to the next can
        // only be a restart.
        if (p.z > lastZ) restartsAt.push_back(p), ++restarts;
        EXPECT_GT(p.z, -3.5f) << "never flies far past the marker";
        lastZ = p.z;
    }
    // From z 4 to the marker at -3 takes under 2 s, from 11 under 4 s more.
    ASSERT_EQ(restarts, 2);
    for (const Vec3& p : restartsAt) {
        EXPECT_GE(p.x, -2.0f);
        EXPECT_LE(p.x, 1.5f);
        // Placed at y in [1.25, 3.5] and z 11, then flown for what is left of the frame's loop.
        EXPECT_GE(p.y, 1.25f);
        EXPECT_LE(p.y, 3.5f);
        // One frame at speed 4 covers 4/60, about 0.067, which is how far below 11 the bird may
        // already be when it is first seen.
        EXPECT_NEAR(p.z, 11.0f, 4 * float(kFrame) + 1e-3f);
    }
    EXPECT_NE(restartsAt[0].x, restartsAt[1].x) << "each start is drawn again";
    // A restart moves the bird but must leave its rotation alone, or the next flight would miss
    // the course.
    EXPECT_EQ(rig.Bird()->Rotation(), heading);
    EXPECT_EQ(rig.Problems(), std::vector<std::string>{});
}

// The overlap is handed over by hand, without physics, so that only the object in the contact
// decides the outcome.
TEST(PigeonMovement, AnOverlapWithAnythingButTheMarkerLeavesItAlone) {
    BirdRig rig(2, 2);
    rig.Frame();
    const Vec3 before = rig.Bird()->Position();
    engine::Contact contact;
    contact.other = rig.world.FindObject("Cloud");
    contact.isTrigger = true;
    rig.pigeon->OnTriggerBegin(contact);
    EXPECT_EQ(rig.Bird()->Position(), before);
    contact.other = rig.world.FindObject("BirdEnd");
    rig.pigeon->OnTriggerBegin(contact);
    // An exact comparison works here because no frame has run since the restart to move the bird
    // on.
    EXPECT_EQ(rig.Bird()->Position().z, 11.0f);
}

// Delayed reveal ------------------------------------------------------------------------------

class RevealRig : public SceneryWorld {
public:
    // The children and the delay are in place before Awaken, because the component lists and hides
    // its children when it starts.
    RevealRig(int children, float delay) {
        engine::SceneObject* group = Object("Flowers");
        reveal = Place<DealyedActivation>(group);
        reveal->delay = delay;
        for (int i = 0; i < children; ++i)
            kids.push_back(Object("Flower_" + std::to_string(i), group->GetTransform()));
        Awaken({group});
    }
    // Counts each child's own active flag, so the state of the group above it does not matter.
    int Shown() const {
        int n = 0;
        for (engine::SceneObject* kid : kids)
            n += kid->ActiveSelf() ? 1 : 0;
        return n;
    }

    DealyedActivation* reveal = nullptr;
    std::vector<engine::SceneObject*> kids;
};

TEST(DealyedActivation, TheBatchIsTheDelayInFramesRoundedHalfToEvenTimes200) {
    struct Case {
        float delay, frameTime;
        int size;
    };
    // Sizes are the rounded frame count times 200, but never below 1, so a zero, tiny or negative
    // delay still makes progress. The quotients 2.5 and 3.5 are exact in binary, which makes them
    // true ties: one goes down to 2 and the other up to 4.
    const Case cases[] = {
        {0.5f, 0.25f, 400},
        {0.625f, 0.25f, 400},  // 2.5 rounds to 2
        {0.875f, 0.25f, 800},  // 3.5 rounds to 4
        {1.0f / 60, 1.0f / 60, 200},
        {0, 1.0f / 60, 1},
        {0.1f, 1.0f, 1},  // 0.1 frames rounds to none
        {-1, 1.0f / 60, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DealyedActivation::BatchSize(c.delay, c.frameTime), c.size)
            << c.delay << " / " << c.frameTime;
}

// 450 children, a delay of one frame: 200 after the first delay, 400 after the second, the
// rest after the third; all hidden until then.
TEST(DealyedActivation, RevealsTheChildrenInBatchesOneBatchPerDelay) {
    RevealRig rig(450, 0.1f);
    // Read before the first frame, while no child has been picked yet.
    const uint32_t seed = rig.world.GetRandom().Seed();
    // The frame is as long as the delay, so the batch is 1 times 200. This first one only hides
    // and lists the children.
    rig.Frame(0.1);
    EXPECT_EQ(rig.Shown(), 0);
    EXPECT_EQ(rig.reveal->childs.size(), 450u);
    // The third batch finds just 50 children left and takes those; the fourth frame shows that
    // nothing happens after the end.
    const int expected[] = {200, 400, 450, 450};
    for (int shown : expected) {
        rig.Frame(0.1);
        EXPECT_EQ(rig.Shown(), shown);
        EXPECT_EQ(rig.reveal->childs.size(), size_t(450 - shown));
    }
    // One pick per child, each raising the seed by one, makes 450 in total.
    EXPECT_EQ(rig.world.GetRandom().Seed(), seed + 450) << "every pick reseeds the generator";
}

// A delay of 0.5 s at 60 frames per second gives a batch of 30 times 200, or 6000, far more than
// the twelve children, so one batch takes them all.
TEST(DealyedActivation, FewerChildrenThanABatchShowTogetherAfterTheDelay) {
    RevealRig rig(12, 0.5f);
    std::vector<int> shown;
    for (int frame = 0; frame < 40; ++frame) {
        rig.Frame();
        shown.push_back(rig.Shown());
    }
    // The reveal starts in the first frame; 0.5 s is 30 frames later.
    for (int frame = 0; frame < 40; ++frame)
        EXPECT_EQ(shown[frame], frame < 30 ? 0 : 12) << frame;
}

// With a batch size of 1 and nothing to wait for, the first child shows in the very first frame.
// The two frames after the fifth check that the count stays put.
TEST(DealyedActivation, WithNoDelayOneChildShowsPerFrameInRandomOrder) {
    RevealRig rig(5, 0);
    std::vector<std::string> order;
    for (int frame = 1; frame <= 7; ++frame) {
        rig.Frame();
        EXPECT_EQ(rig.Shown(), std::min(frame, 5)) << frame;
        // Adds each name when it is first seen active, so the list follows the order of appearance
        // and ends with every child in it once.
        for (engine::SceneObject* kid : rig.kids)
            if (kid->ActiveSelf() &&
                std::find(order.begin(), order.end(), kid->Name()) == order.end())
                order.push_back(kid->Name());
    }
    EXPECT_EQ(order.size(), 5u);

    // A group without children must finish quietly, with nothing to pick and nothing logged.
    RevealRig empty(0, 0.2f);
    empty.Frames(30);
    EXPECT_TRUE(empty.reveal->childs.empty());
    EXPECT_EQ(empty.Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace scenery_test
