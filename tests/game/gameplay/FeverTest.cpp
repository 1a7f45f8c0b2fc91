#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Contact.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Controls.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/FeverItemHandler.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "tests/game/gameplay/PlayTestSupport.h"

namespace play_test {
namespace {

constexpr float kEps = 1e-3f;

bool Lit(const engine::Button* button) {
    return button->Interactable();
}

// The spawner fires on its first contact only: three items pop out from above it and land at
// y 0.4 inside its bounds, the collection starts, and the component is gone two seconds later.
TEST(FeverSpawner, FiresOnceAndIsRemovedTwoSecondsLater) {
    PlayWorld rig;
    rig.Prefs().SetInt("HighScoreLevel", 5);
    rig.Start();
    auto* spawner = rig.world.FindObjectOfType<FeverItemSpawner>();
    ASSERT_NE(spawner, nullptr);
    engine::Ref<engine::SceneObject> spawnerObject = spawner->GetSceneObject();
    const engine::Vec3 origin = spawner->GetTransform()->Position() + engine::Vec3{0, 1, 0};

    spawner->OnContactBegin(engine::Contact{});
    spawner->OnContactBegin(engine::Contact{});
    EXPECT_TRUE(spawner->m_IsSpawned);
    EXPECT_TRUE(rig.game->IsFeverCollectModeStarted);
    ASSERT_EQ(rig.game->FeverItemList.size(), 3u) << "a later contact spawns nothing";
    for (const auto& item : rig.game->FeverItemList) {
        EXPECT_EQ(item->Tag(), "FeverItem");
        EXPECT_NEAR(glm::length(item->GetTransform()->Position() - origin), 0, kEps);
        EXPECT_NEAR(
            std::abs(glm::dot(item->GetTransform()->Rotation(), engine::math::Euler({90, 0, 0}))),
            1, 1e-5f);
    }

    const engine::Vec3 forward = rig.game->FeverItemList[0]->GetTransform()->Forward();
    const engine::Vec3 up = rig.game->FeverItemList[0]->GetTransform()->Up();
    rig.Frames(FramesOf(1.0));
    for (const auto& item : rig.game->FeverItemList) {
        const engine::Vec3 p = item->GetTransform()->Position();
        EXPECT_NEAR(p.y, 0.4f, kEps);
        EXPECT_GE(p.x, spawner->m_XstartPos);
        EXPECT_LE(p.x, spawner->m_XendPos);
        EXPECT_GE(p.z, spawner->m_ZstartPos);
        EXPECT_LE(p.z, spawner->m_ZendPos);
    }
    // The items spin about their own forward axis.
    engine::Transform* spun = rig.game->FeverItemList[0]->GetTransform();
    EXPECT_NEAR(glm::length(spun->Forward() - forward), 0, kEps);
    const float turn = glm::degrees(std::acos(std::clamp(glm::dot(spun->Up(), up), -1.0f, 1.0f)));
    EXPECT_NEAR(turn, 90, 0.5f) << "90 degrees a second, as the suite tunes it";

    rig.Frames(FramesOf(1.0) - 1);
    EXPECT_NE(rig.world.FindObjectOfType<FeverItemSpawner>(), nullptr);
    rig.Frame();
    EXPECT_EQ(rig.world.FindObjectOfType<FeverItemSpawner>(), nullptr);
    EXPECT_TRUE(spawnerObject) << "its object stays in the level";
}

// A spawner whose item is a level with a spawner of its own would copy copies without end: it
// says so once and releases nothing, and the scene stays as it was in the frames after.
TEST(FeverSpawner, RefusesAnItemThatHoldsASpawner) {
    PlayWorld rig;
    rig.Prefs().SetInt("HighScoreLevel", 5);
    rig.Start();
    auto* spawner = rig.world.FindObjectOfType<FeverItemSpawner>();
    ASSERT_NE(spawner, nullptr);
    spawner->m_FeverTemplate = rig.CourseTemplate("Fever");
    const size_t objects = rig.world.ActiveScene().ObjectCount();

    rig.ExpectErrors(1);
    spawner->OnContactBegin(engine::Contact{});
    spawner->OnContactBegin(engine::Contact{});
    rig.Frames(FramesOf(1.0));
    EXPECT_TRUE(
        rig.log->Contains("FeverItemSpawner: the fever item template 'levels/Fever.json' "
                          "holds a FeverItemSpawner; nothing is released"));
    EXPECT_TRUE(rig.game->FeverItemList.empty());
    EXPECT_FALSE(rig.game->IsFeverCollectModeStarted);
    EXPECT_EQ(rig.world.ActiveScene().ObjectCount(), objects);
}

// On the course, the swinging disc sets the spawner off by touching it.
TEST(FeverSpawner, TheSwingThroughItReleasesTheItems) {
    PlayWorld rig;
    rig.StartPlaying(5);
    EXPECT_GT(rig.FramesUntil([&] { return rig.game->IsFeverCollectModeStarted; }, 120), 0);
    EXPECT_EQ(rig.game->FeverItemList.size(), 3u);
}

// A disc that touches an item collects it once; the item flies off towards (5, 5, 5) and is
// destroyed a second later.
TEST(FeverItem, IsCollectedOnceAndDestroyedASecondLater) {
    PlayWorld rig;
    rig.Prefs().SetInt("HighScoreLevel", 2);
    rig.Start();
    engine::SceneObject* item =
        engine::Instantiate(*rig.Loader().Load<engine::Template>("templates/FeverItem.json"),
                            {30, 0, 0}, engine::Quat{1, 0, 0, 0});
    engine::Ref<engine::SceneObject> alive = item;
    engine::SceneObject* disc = rig.world.CreateObject("Disc");
    disc->GetTransform()->SetPosition({-30, 0, 0});
    auto* body = disc->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    disc->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    auto* flag = disc->AddComponent<PlayerHandler>();
    rig.Frames(2);

    disc->GetTransform()->SetPosition({30.3f, 0, 0});
    const int touched = rig.FramesUntil([&] { return flag->IsInside; }, 5);
    ASSERT_GT(touched, 0);
    EXPECT_TRUE(item->GetComponent<FeverItemHandler>()->isTaken);
    EXPECT_EQ(rig.game->CollectedFeverItemCount, 1);
    item->GetComponent<FeverItemHandler>()->Take();
    EXPECT_EQ(rig.game->CollectedFeverItemCount, 1) << "an item counts once";

    rig.Frames(FramesOf(1.0) - 1);
    ASSERT_TRUE(alive);
    EXPECT_NEAR(glm::length(item->GetTransform()->Position() - engine::Vec3{5, 5, 5}), 0, 0.05f);
    rig.Frame();
    EXPECT_FALSE(alive);
}

// Two items collected in one frame light two buttons on two successive frames, each with its
// own camera shake; the third starts the run, whose gap change ignores taps.
TEST(FeverRun, ButtonsLightOnePerFrameThenTheGapWidensAndNarrows) {
    PlayWorld rig;
    rig.StartPlaying();
    ASSERT_NEAR(rig.Gap(), 1.0f, kEps);
    engine::Transform* cameraNode = rig.camera->GetTransform();
    rig.Tweens().KillTarget(cameraNode);

    rig.game->IsFeverCollectModeStarted = true;
    rig.game->CollectedFeverItemCount = 2;
    rig.Frame();
    EXPECT_TRUE(rig.feverPanel->ActiveSelf());
    EXPECT_TRUE(Lit(rig.feverButtons[0]));
    EXPECT_FALSE(Lit(rig.feverButtons[1]));
    EXPECT_EQ(rig.Tweens().KillTarget(cameraNode), 1);
    rig.Frame();
    EXPECT_TRUE(Lit(rig.feverButtons[1]));
    EXPECT_FALSE(Lit(rig.feverButtons[2]));
    EXPECT_EQ(rig.Tweens().KillTarget(cameraNode), 1);
    rig.Frame();
    EXPECT_EQ(rig.pair->PreviousCollected(), 2);
    EXPECT_EQ(rig.Tweens().KillTarget(cameraNode), 0);
    EXPECT_FALSE(rig.pair->IsFeverModePositionSettling());

    rig.game->CollectedFeverItemCount = 3;
    rig.Frame();
    EXPECT_TRUE(Lit(rig.feverButtons[2]));
    ASSERT_TRUE(rig.pair->IsFeverModePositionSettling()) << "the gap widens at once";
    const bool rotating = rig.pair->FirstRotating;
    rig.pair->SwitchDestination();
    EXPECT_FALSE(rig.pair->IsGameOver) << "taps are ignored while the gap changes";
    EXPECT_EQ(rig.pair->FirstRotating, rotating);

    // The swinging disc backs away at 1.5 units per second; the view widens at 15 degrees per
    // second.
    float gap = rig.Gap(), view = rig.camera->FieldOfView();
    rig.Frame();
    EXPECT_NEAR(rig.Gap() - gap, 1.5f / 60, 1e-4f);
    EXPECT_NEAR(rig.camera->FieldOfView() - view, 15.0f / 60, 1e-4f);
    const int widening =
        1 + rig.FramesUntil([&] { return !rig.pair->IsFeverModePositionSettling(); });
    ASSERT_GT(widening, 1);
    EXPECT_NEAR(widening, FramesOf((1.6 - 1.0) / 1.5), 1) << "at 1.5 units per second";
    EXPECT_GT(rig.Gap(), 1.6f - 1e-4f) << "wide enough: the gap was at least 1.6 before the swing";
    EXPECT_LT(rig.Gap(), 1.65f);
    EXPECT_NEAR(rig.camera->FieldOfView(), 60 + 15 * (widening + 1) / 60.0f, 0.3f);
    EXPECT_TRUE(rig.feverText->GetSceneObject()->ActiveSelf()) << "the banner shows the run";
    EXPECT_NEAR(rig.pair->Distance(), rig.Gap() - 0.4f, 0.05f) << "the bar follows the gap";

    // Taps during the run work as usual.
    (rig.pair->FirstRotating ? rig.firstHandler : rig.secondHandler)->IsInside = true;
    rig.pair->SwitchDestination();
    EXPECT_NE(rig.pair->FirstRotating, rotating);

    const int run = rig.FramesUntil([&] { return !rig.game->IsFeverCollectModeStarted; });
    EXPECT_NEAR(run, FramesOf(2.0), 2) << "the suite's 2 s run";
    EXPECT_EQ(rig.game->CollectedFeverItemCount, 0);
    for (engine::Button* button : rig.feverButtons)
        EXPECT_FALSE(Lit(button));

    rig.Frame();
    ASSERT_TRUE(rig.pair->IsFeverModePositionSettling()) << "the gap narrows";
    rig.pair->SwitchDestination();
    EXPECT_FALSE(rig.pair->IsGameOver);
    const float widest = rig.camera->FieldOfView();
    gap = rig.Gap();
    rig.Frame();
    EXPECT_NEAR(gap - rig.Gap(), 1.5f / 60, 1e-4f) << "it closes in at the same speed";
    EXPECT_NEAR(widest - rig.camera->FieldOfView(), 15.0f / 60, 1e-4f);
    ASSERT_GT(rig.FramesUntil([&] { return !rig.pair->FeverMode(); }), 0);
    EXPECT_FALSE(rig.pair->IsFeverModePositionSettling());
    EXPECT_LE(rig.Gap(), 1.2f);
    EXPECT_GT(rig.Gap(), 1.15f);
    EXPECT_LT(rig.camera->FieldOfView(), widest);
    EXPECT_FALSE(rig.feverPanel->ActiveSelf());
    EXPECT_FALSE(rig.feverText->GetSceneObject()->ActiveSelf());
}

// With the gap already at the fever width the run starts on the frame the third button lights.
TEST(FeverRun, AWideGapSkipsTheWidening) {
    PlayWorld rig;
    rig.StartPlaying();
    rig.second->SetPosition(rig.first->Position() + engine::Vec3{1.7f, 0, 0});
    rig.game->IsFeverCollectModeStarted = true;
    rig.game->CollectedFeverItemCount = 3;
    for (int button = 0; button < 3; ++button) {
        EXPECT_FALSE(rig.feverText->GetSceneObject()->ActiveSelf());
        rig.Frame();
        EXPECT_FALSE(rig.pair->IsFeverModePositionSettling());
    }
    EXPECT_TRUE(rig.feverText->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(rig.camera->FieldOfView(), 60.0f);
}

// A missed tap while collecting ends the collection at once; the panel goes as soon as the
// pivot's slide has closed the gap.
TEST(FeverRun, AMissedTapWhileCollectingEndsIt) {
    PlayWorld rig;
    rig.StartPlaying();
    rig.game->IsFeverCollectModeStarted = true;
    rig.game->CollectedFeverItemCount = 1;
    rig.Frame();
    ASSERT_TRUE(rig.pair->FeverMode());
    rig.pair->SwitchDestination();
    EXPECT_TRUE(rig.pair->IsGameOver);
    EXPECT_FALSE(rig.game->IsFeverCollectModeStarted);
    ASSERT_GT(rig.FramesUntil([&] { return !rig.pair->FeverMode(); }, FramesOf(0.3) + 1), 0);
    EXPECT_FALSE(rig.feverPanel->ActiveSelf());
}

// A run's end timers belong to its level: a run longer than the end of its level and the next
// entrance no longer ends the collection of the next level.
TEST(FeverRun, TheLevelResetStopsTheRunsTimers) {
    PlayWorld rig;
    rig.Override("resources/GameConfig.json", "/fields/GamePlay/FeverModeDuration", 5.0);
    rig.StartPlaying();
    rig.second->SetPosition(rig.first->Position() + engine::Vec3{1.7f, 0, 0});
    rig.game->IsFeverCollectModeStarted = true;
    rig.game->CollectedFeverItemCount = 3;
    rig.Frames(FramesOf(0.5));
    ASSERT_TRUE(rig.feverText->GetSceneObject()->ActiveSelf());

    rig.game->CapsuleCount = 0;  // the run sweeps up the last capsule
    rig.Frames(FramesOf(1.6) + 1);
    ASSERT_EQ(rig.pair->State(), eventHandler::eStates::levelStart) << "the level was reloaded";
    EXPECT_FALSE(rig.game->IsFeverCollectModeStarted);
    rig.Frames(FramesOf(1.1));
    ASSERT_TRUE(rig.pair->IsSettled);
    rig.game->IsFeverCollectModeStarted = true;
    rig.game->CollectedFeverItemCount = 1;
    rig.Frames(FramesOf(3.0));
    EXPECT_TRUE(rig.game->IsFeverCollectModeStarted);
    EXPECT_EQ(rig.game->CollectedFeverItemCount, 1);
}

}  // namespace
}  // namespace play_test
