#include <gtest/gtest.h>

#include <vector>

#include "EffectsTestSupport.h"
#include "_ZantrelSDK_Slim/effects/TriggerCheckBase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec3;
using ZantrelSDKSlim::TriggerCheckBase;

// This game declares no tag members, so tags read as their numbers.
const eTags kCounted = static_cast<eTags>(3);
const eTags kAlsoCounted = static_cast<eTags>(12);
const Vec3 kOutside{20, 0, 0};

class TriggerCheckTest : public effects_test::EffectsFixture {
protected:
    TriggerCheckTest() {
        engine::SceneObject* volume = Object("Volume");
        auto* box = volume->AddComponent<engine::BoxCollider>();
        box->SetSize({4, 4, 4});
        box->SetIsTrigger(true);
        check = volume->AddComponent<TriggerCheckBase>();
        check->TagsToCheck = {kAlsoCounted, kCounted};
        check->OnIsActive = [this] { calls.push_back("active"); };
        check->OnIsNotActive = [this] { calls.push_back("inactive"); };
    }
    // A kinematic ball waiting outside the volume.
    engine::SceneObject* Ball(const std::string& name, const std::string& tag) {
        engine::SceneObject* ball = Object(name, kOutside);
        ball->SetTag(tag);
        ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        ball->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        return ball;
    }
    void Move(engine::SceneObject* o, Vec3 p) { o->GetTransform()->SetPosition(p); }
    std::vector<engine::SceneObject*> Inside() const {
        std::vector<engine::SceneObject*> out;
        for (const auto& ref : check->ObjectsInsideTrigger)
            out.push_back(ref.Get());
        return out;
    }

    TriggerCheckBase* check = nullptr;
    std::vector<std::string> calls;
};

// One counted object in and out: one call each way, the list empty afterwards.
TEST_F(TriggerCheckTest, OneObjectEntersAndLeaves) {
    engine::SceneObject* a = Ball("A", "3");
    Frames(1);
    Move(a, {0, 0, 0});
    Frames(3);
    EXPECT_TRUE(check->IsActive);
    EXPECT_EQ(Inside(), std::vector<engine::SceneObject*>{a});
    Move(a, kOutside);
    Frames(3);
    EXPECT_FALSE(check->IsActive);
    EXPECT_TRUE(Inside().empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "inactive"}));
}

// A then B inside; A leaving turns the check off, and B's next staying report, one step later,
// turns it on again with B alone in the list.
TEST_F(TriggerCheckTest, FirstOfTwoLeavingTurnsItOffThenOnAtTheNextStep) {
    engine::SceneObject* a = Ball("A", "3");
    engine::SceneObject* b = Ball("B", "12");
    Frames(1);
    Move(a, {-1, 0, 0});
    Frames(1);
    Move(b, {1, 0, 0});
    Frames(2);
    EXPECT_EQ(Inside(), std::vector<engine::SceneObject*>{a});
    EXPECT_EQ(calls, std::vector<std::string>{"active"});

    Move(a, kOutside);
    Frames(1);
    EXPECT_FALSE(check->IsActive);
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "inactive"}));
    Frames(1);
    EXPECT_TRUE(check->IsActive);
    EXPECT_EQ(Inside(), std::vector<engine::SceneObject*>{b});
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "inactive", "active"}));
    Frames(3);
    EXPECT_EQ(calls.size(), 3u);
}

// An object that entered while the check was on is not listed; its leaving still turns the check
// off, and the one still inside is not listed twice when it turns it on again.
TEST_F(TriggerCheckTest, LateComerLeavingTurnsItOffWithoutTouchingTheList) {
    engine::SceneObject* a = Ball("A", "3");
    engine::SceneObject* b = Ball("B", "3");
    Frames(1);
    Move(a, {-1, 0, 0});
    Frames(1);
    Move(b, {1, 0, 0});
    Frames(1);
    Move(b, kOutside);
    Frames(1);
    EXPECT_FALSE(check->IsActive);
    EXPECT_EQ(Inside(), std::vector<engine::SceneObject*>{a});
    Frames(1);
    EXPECT_TRUE(check->IsActive);
    EXPECT_EQ(Inside(), std::vector<engine::SceneObject*>{a});
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "inactive", "active"}));
}

// Tags outside the list, other spellings and an empty list never change the state, whether the
// object enters, stays or leaves.
TEST_F(TriggerCheckTest, UncountedObjectsNeverChangeIt) {
    struct Case {
        const char* tag;
        std::vector<eTags> tags;
    };
    const Case cases[] = {{"Untagged", {kCounted}}, {"03", {kCounted}}, {"3", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        check->TagsToCheck = c.tags;
        engine::SceneObject* ball = Ball("C", c.tag);
        Frames(1);
        Move(ball, {0, 0, 0});
        Frames(3);
        EXPECT_FALSE(check->IsActive);
        Move(ball, kOutside);
        Frames(2);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(Inside().empty());
        world.DestroyImmediate(ball);
    }
}

// Reset clears the flag and the list without calling back; a counted object still inside turns
// the check on again at the next step.
TEST_F(TriggerCheckTest, ResetClearsWithoutCallbacks) {
    engine::SceneObject* a = Ball("A", "3");
    Frames(1);
    Move(a, {0, 0, 0});
    Frames(2);
    check->Reset();
    EXPECT_FALSE(check->IsActive);
    EXPECT_TRUE(Inside().empty());
    EXPECT_EQ(calls, std::vector<std::string>{"active"});
    Frames(1);
    EXPECT_TRUE(check->IsActive);
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "active"}));
}

}  // namespace
