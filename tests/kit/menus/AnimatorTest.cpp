#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/Animators.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/kit/menus/MenusTestSupport.h"

namespace menus_test {
namespace {

using engine::Color;
using engine::Vec3;
using ZantrelSDKSlim::AnchorMover;
using ZantrelSDKSlim::AnimatorBase;
using ZantrelSDKSlim::Mover;
using ZantrelSDKSlim::Rotator;
using ZantrelSDKSlim::Scaler;
using ZantrelSDKSlim::TextBlinker;

constexpr float kTolerance = 1e-4f;

/// One animator kind with a way to read how far its property is from the initial value (0) to
/// the final one (1). Every kind animates over 2 s, linearly, looping for ever.
struct Kind {
    const char* name;
    std::function<AnimatorBase*(engine::SceneObject&)> add;
    std::function<float(engine::SceneObject&)> progress;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"Scaler",
         [](engine::SceneObject& o) -> AnimatorBase* {
             auto* a = TestWorld::Place<Scaler>(&o);
             a->FinalScale = {3, 3, 3};
             return a;
         },
         [](engine::SceneObject& o) { return (o.GetTransform()->LocalScale().x - 1) / 2; }},
        {"Mover",
         [](engine::SceneObject& o) -> AnimatorBase* {
             auto* a = TestWorld::Place<Mover>(&o);
             a->FinalPosition = {10, 0, 0};
             return a;
         },
         [](engine::SceneObject& o) { return o.GetTransform()->Position().x / 10; }},
        {"AnchorMover",
         [](engine::SceneObject& o) -> AnimatorBase* {
             auto* a = TestWorld::Place<AnchorMover>(&o);
             a->FinalPosition = {0, 100, 0};
             return a;
         },
         [](engine::SceneObject& o) {
             return o.GetComponent<engine::UiRect>()->AnchoredPosition3D().y / 100;
         }},
        {"Rotator",
         [](engine::SceneObject& o) -> AnimatorBase* {
             auto* a = TestWorld::Place<Rotator>(&o);
             a->FinalLocalRotation = {0, 0, 90};
             return a;
         },
         [](engine::SceneObject& o) { return o.GetTransform()->LocalEulerAngles().z / 90; }},
        {"TextBlinker",
         [](engine::SceneObject& o) -> AnimatorBase* {
             auto* a = TestWorld::Place<TextBlinker>(&o);
             a->Initial = Color::Black();
             a->Final = Color::White();
             a->Text = o.GetComponent<engine::Text>();
             return a;
         },
         [](engine::SceneObject& o) { return o.GetComponent<engine::Text>()->Color().r; }},
    };
    return kinds;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() { rig.Start(); }

    /// An object with a rectangle and a text (so every kind has its property), not yet created.
    engine::SceneObject* NewObject(const std::string& name) {
        engine::SceneObject* o = rig.world.CreateObject(name);
        TestWorld::Place<engine::UiRect>(o);
        TestWorld::Place<engine::Text>(o)->SetColor(Color{1, 0, 0, 1});
        return o;
    }
    AnimatorBase* Add(const Kind& kind, engine::SceneObject& o, bool playOnEnable = false) {
        AnimatorBase* a = kind.add(o);
        a->Duration = 2;
        a->PlayOnEnable = playOnEnable;
        return a;
    }
    void Awaken(engine::SceneObject* o) { rig.world.Awaken({o}); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rig.Frame();
    }
    engine::tween::TweenManager& Tweens() { return engine::tween::Tweens(rig.world); }

    MenusRig rig;
};

// StartTime strictly inside (0, 1) jumps that far into the first loop; 0 and 1 start at the
// beginning. Switching on with PlayOnEnable is the start.
TEST_F(AnimatorTest, StartPhaseInsideTheLoopJumpsThereAndTheEndsStartAtTheBeginning) {
    struct Phase {
        float startTime;
        float atStart;
        float afterHalfASecond;
    };
    const Phase phases[] = {
        {0, 0, 0.25f}, {0.5f, 0.5f, 0.75f}, {1, 0, 0.25f}, {0.25f, 0.25f, 0.5f}};
    for (const Kind& kind : Kinds()) {
        for (const Phase& p : phases) {
            SCOPED_TRACE(std::string(kind.name) + " StartTime " + std::to_string(p.startTime));
            engine::SceneObject* o = NewObject(kind.name);
            AnimatorBase* a = Add(kind, *o, true);
            a->StartTime = p.startTime;
            Awaken(o);
            EXPECT_TRUE(a->Tween.IsActive());
            EXPECT_NEAR(kind.progress(*o), p.atStart, kTolerance);
            Frames(30);
            EXPECT_NEAR(kind.progress(*o), p.afterHalfASecond, kTolerance);
            rig.world.DestroyImmediate(o);
        }
    }
}

// The kill of a start, a stop or a reset takes every tween of the object's transform, whichever
// animator made it; a text blinker's colour tween is the label's and survives them.
TEST_F(AnimatorTest, TwoTransformAnimatorsOnOneObjectKillEachOthersTweens) {
    const std::vector<std::pair<int, int>> pairs = {{0, 3}, {1, 2}, {3, 1}, {2, 0}, {0, 1}};
    for (auto [first, second] : pairs) {
        const Kind& a = Kinds()[first];
        const Kind& b = Kinds()[second];
        SCOPED_TRACE(std::string(a.name) + " + " + b.name);
        engine::SceneObject* o = NewObject("Pair");
        AnimatorBase* one = Add(a, *o);
        AnimatorBase* two = Add(b, *o);
        AnimatorBase* blinker = Add(Kinds()[4], *o);
        Awaken(o);
        blinker->StartAnimation();

        one->StartAnimation();
        two->StartAnimation();
        EXPECT_FALSE(one->Tween.IsActive()) << "the second start killed the first";
        EXPECT_TRUE(two->Tween.IsActive());
        one->StartAnimation();
        EXPECT_FALSE(two->Tween.IsActive());
        two->StopAnimation();
        EXPECT_FALSE(one->Tween.IsActive()) << "a stop kills the other's tween";
        two->StartAnimation();
        one->ResetValues();
        EXPECT_FALSE(two->Tween.IsActive()) << "a reset kills the other's tween";
        EXPECT_TRUE(blinker->Tween.IsActive());
        rig.world.DestroyImmediate(o);
    }
}

// A game reset kills every tween and each active animator writes its captured value back; an
// animator switched off has left the reset and keeps what it has.
TEST_F(AnimatorTest, GameResetSnapsEveryActiveAnimatorBack) {
    std::vector<engine::SceneObject*> objects;
    std::vector<AnimatorBase*> animators;
    for (const Kind& kind : Kinds()) {
        objects.push_back(NewObject(kind.name));
        animators.push_back(Add(kind, *objects.back(), true));
        Awaken(objects.back());
    }
    engine::SceneObject* off = NewObject("Off");
    Add(Kinds()[1], *off, true);
    Awaken(off);
    Frames(45);
    off->SetActive(false);
    const Vec3 offPosition = off->GetTransform()->Position();
    ASSERT_GT(offPosition.x, 1);

    rig.game->ResetGame();
    rig.Frame();  // the blinker's colour lands at the next tween update
    for (size_t i = 0; i < Kinds().size(); ++i) {
        SCOPED_TRACE(Kinds()[i].name);
        EXPECT_NEAR(Kinds()[i].progress(*objects[i]), 0, kTolerance);
        EXPECT_FALSE(animators[i]->Tween.IsActive());
    }
    EXPECT_EQ(off->GetTransform()->Position(), offPosition);
    Frames(10);
    for (size_t i = 0; i < Kinds().size(); ++i)
        EXPECT_NEAR(Kinds()[i].progress(*objects[i]), 0, kTolerance) << Kinds()[i].name;
}

// Switched off, an animator stops (a finite tween completes, an endless one stays where it is);
// switched on again it snaps back and, with PlayOnEnable, starts over.
TEST_F(AnimatorTest, SwitchingOffStopsAndSwitchingOnRestartsFromTheInitialValue) {
    engine::SceneObject* o = NewObject("Scaled");
    auto* scaler = static_cast<Scaler*>(Add(Kinds()[0], *o, true));
    Awaken(o);
    Frames(30);
    o->SetActive(false);
    EXPECT_FALSE(scaler->Tween.IsActive());
    EXPECT_NEAR(o->GetTransform()->LocalScale().x, 1.5f, kTolerance) << "endless: where it was";
    Frames(10);
    EXPECT_NEAR(o->GetTransform()->LocalScale().x, 1.5f, kTolerance);

    o->SetActive(true);
    EXPECT_TRUE(scaler->Tween.IsActive());
    EXPECT_NEAR(o->GetTransform()->LocalScale().x, 1, kTolerance);
    Frames(30);
    EXPECT_NEAR(o->GetTransform()->LocalScale().x, 1.5f, kTolerance);

    scaler->LoopCount = 1;
    scaler->StartAnimation();
    Frames(15);
    scaler->StopAnimation();
    EXPECT_NEAR(o->GetTransform()->LocalScale().x, 3, kTolerance) << "finite: completed";
}

// Only the mover goes back to its initial value when it starts; the others run on from where
// their property is.
TEST_F(AnimatorTest, MoverStartsFromItsInitialPositionOthersFromTheCurrentValue) {
    engine::SceneObject* moved = NewObject("Moved");
    auto* mover = static_cast<Mover*>(Add(Kinds()[1], *moved));
    engine::SceneObject* scaled = NewObject("Scaled");
    auto* scaler = static_cast<Scaler*>(Add(Kinds()[0], *scaled));
    Awaken(moved);
    Awaken(scaled);
    moved->GetTransform()->SetPosition({6, 1, 0});
    scaled->GetTransform()->SetLocalScale({2, 2, 2});

    mover->StartAnimation();
    scaler->StartAnimation();
    EXPECT_EQ(moved->GetTransform()->Position(), Vec3(0, 0, 0));
    EXPECT_EQ(scaled->GetTransform()->LocalScale(), Vec3(2, 2, 2));
    Frames(60);
    EXPECT_NEAR(moved->GetTransform()->Position().x, 5, kTolerance);
    EXPECT_NEAR(scaled->GetTransform()->LocalScale().x, 2.5f, kTolerance) << "half-way from 2 to 3";
}

// Local or world space, relative end values, and the rotator's own axes.
TEST_F(AnimatorTest, SpaceRelativeValuesAndRotationAboutOwnAxes) {
    engine::SceneObject* parent = rig.world.CreateObject("Parent");
    parent->GetTransform()->SetPosition({100, 0, 0});

    engine::SceneObject* local = rig.world.CreateObject("Local", parent->GetTransform());
    auto* localMover = TestWorld::Place<Mover>(local);
    localMover->IsLocal = true;
    localMover->FinalPosition = {0, 4, 0};
    localMover->LoopCount = 1;
    engine::SceneObject* world = rig.world.CreateObject("World", parent->GetTransform());
    auto* worldMover = TestWorld::Place<Mover>(world);
    worldMover->FinalPosition = {0, 4, 0};
    worldMover->LoopCount = 1;
    engine::SceneObject* grown = rig.world.CreateObject("Grown");
    grown->GetTransform()->SetLocalScale({2, 2, 2});
    auto* scaler = TestWorld::Place<Scaler>(grown);
    scaler->FinalScale = {1, 0.5f, 0};
    scaler->IsRelative = true;
    scaler->LoopCount = 1;
    engine::SceneObject* tilted = rig.world.CreateObject("Tilted");
    tilted->GetTransform()->SetLocalEulerAngles({90, 0, 0});
    auto* rotator = TestWorld::Place<Rotator>(tilted);
    rotator->FinalLocalRotation = {0, 0, 360};
    rotator->Duration = 2;
    rig.world.Awaken({parent, local, world, grown, tilted});

    for (AnimatorBase* a : std::vector<AnimatorBase*>{localMover, worldMover, scaler, rotator})
        a->StartAnimation();
    Frames(60);
    EXPECT_NEAR(local->GetTransform()->Position().x, 100, kTolerance);
    EXPECT_NEAR(local->GetTransform()->LocalPosition().y, 4, kTolerance);
    EXPECT_NEAR(world->GetTransform()->Position().x, 0, kTolerance);
    EXPECT_NEAR(world->GetTransform()->Position().y, 4, kTolerance);
    EXPECT_NEAR(grown->GetTransform()->LocalScale().x, 3, kTolerance);
    EXPECT_NEAR(grown->GetTransform()->LocalScale().y, 2.5f, kTolerance);
    EXPECT_NEAR(grown->GetTransform()->LocalScale().z, 2, kTolerance);
    // Half a turn about its own z, which the tilt has turned away from the parent's z.
    const engine::Quat expected =
        engine::math::Euler({90, 0, 0}) * engine::math::Euler({0, 0, 180});
    EXPECT_NEAR(std::abs(glm::dot(tilted->GetTransform()->LocalRotation(), expected)), 1, 1e-4);

    tilted->GetTransform()->SetLocalEulerAngles({0, 30, 0});
    rotator->SetInitialValues();
    rotator->ResetValues();
    EXPECT_NEAR(tilted->GetTransform()->LocalEulerAngles().y, 30, 1e-3);
}

// A random start phase is one draw of the world's generator, made when the animator is created
// (the rotator's earlier execution order creates it first).
TEST_F(AnimatorTest, RandomStartTimeIsDrawnAtCreationFromTheWorldsGenerator) {
    rig.world.GetRandom().SetSeed(1234);
    engine::Random copy;
    copy.SetState(rig.world.GetRandom().State());
    const float first = copy.Value();
    const float second = copy.Value();

    engine::SceneObject* o = NewObject("Random");
    AnimatorBase* a = Add(Kinds()[0], *o, true);
    a->RandomStartTime = true;
    AnimatorBase* b = Add(Kinds()[3], *o);
    b->RandomStartTime = true;
    Awaken(o);
    EXPECT_EQ(b->StartTime, first);
    EXPECT_EQ(a->StartTime, second);
    EXPECT_NEAR(Kinds()[0].progress(*o), second, kTolerance);
}

// A stopped or reset blinker leaves no colour tween behind, so the label stops blinking; its
// colour goes back to Initial at the next tween update.
TEST_F(AnimatorTest, StoppedTextBlinkerStopsBlinkingAndShowsItsInitialColour) {
    engine::SceneObject* o = NewObject("Label");
    AnimatorBase* blinker = Add(Kinds()[4], *o, true);
    blinker->LoopType = engine::tween::LoopType::Yoyo;
    Awaken(o);
    auto* text = o->GetComponent<engine::Text>();
    rig.Frame();
    EXPECT_NEAR(text->Color().r, 1.0f / 120, kTolerance) << "from Initial, not from red";
    Frames(30);

    blinker->StopAnimation();
    EXPECT_FALSE(Tweens().IsTweeningTarget(engine::Ref<engine::Object>(text)));
    const float stopped = text->Color().r;
    Frames(20);
    EXPECT_EQ(text->Color().r, stopped);

    blinker->StartAnimation();
    Frames(30);
    blinker->ResetValues();
    rig.Frame();
    EXPECT_EQ(text->Color(), Color::Black());
    Frames(20);
    EXPECT_EQ(text->Color(), Color::Black());
}

}  // namespace
}  // namespace menus_test
