#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/levelCreate.h"
#include "tests/game/gameplay/PlayTestSupport.h"

namespace play_test {
namespace {

constexpr float kEps = 1e-3f;

/// A body that touches what it is moved onto: a kinematic sphere, far away until placed.
engine::SceneObject* Toucher(PlayWorld& rig, const std::string& name, const std::string& tag = "") {
    engine::SceneObject* o = rig.world.CreateObject(name);
    o->GetTransform()->SetPosition({-50, 0, -50});
    if (!tag.empty()) o->SetTag(tag);
    auto* body = o->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    return o;
}

/// A course capsule as a level template holds it: dynamic, position frozen, no gravity.
CapsuleContoller* Capsule(PlayWorld& rig, engine::Vec3 at) {
    engine::SceneObject* o = rig.world.CreateObject("Capsule");
    o->GetTransform()->SetPosition(at);
    engine::SceneObject* marker = rig.world.CreateObject("Marker", o->GetTransform());
    auto* body = test_support::TestWorld::Place<engine::Rigidbody>(o);
    body->SetUseGravity(false);
    body->SetConstraints(engine::RigidbodyConstraints::FreezePosition);
    body->SetAngularDrag(5);
    auto* shape = test_support::TestWorld::Place<engine::CapsuleCollider>(o);
    shape->SetRadius(0.1f);
    shape->SetHeight(1.0f);
    auto* capsule = test_support::TestWorld::Place<CapsuleContoller>(o);
    capsule->MyRigidbody = body;
    capsule->m_NextMaterial = test_support::TestWorld::Place<engine::MeshRenderer>(marker);
    rig.world.Awaken({o, marker});
    return capsule;
}

bool IsPlaying(const engine::Ref<engine::ParticleSystem>& effect) {
    return effect && effect->IsPlaying();
}

// Two discs on one capsule count it once; it takes the theme's next material and one splash on
// the first touch only, and stands up again (yaw 1) only after the last contact ends.
TEST(Capsule, CountsOnceAndStandsUpAfterTheLastContact) {
    PlayWorld rig;
    rig.OverrideSceneField("game", "ZantrelSDKSlim.GameManager", "ThemeIndex", 2);
    rig.Start();
    rig.Frame();
    const engine::Vec3 at{10, 0, 10};
    CapsuleContoller* capsule = Capsule(rig, at);
    EXPECT_EQ(capsule->MyRigidbody->CenterOfMass(), engine::Vec3(0, 0, 0));
    engine::Transform* a = Toucher(rig, "A")->GetTransform();
    engine::Transform* b = Toucher(rig, "B")->GetTransform();
    rig.Frames(2);
    const int before = rig.game->CapsuleCount;
    const auto& ring = rig.pooler->poolDictionary.at("splash");
    const engine::Ref<engine::ParticleSystem> firstSplash = ring.front();
    ASSERT_FALSE(IsPlaying(firstSplash));

    a->SetPosition(at + engine::Vec3{0.25f, 0, 0});
    rig.Frames(2);
    EXPECT_TRUE(capsule->isColored);
    EXPECT_EQ(capsule->m_Collcount, 1);
    EXPECT_EQ(rig.game->CapsuleCount, before - 1);
    EXPECT_EQ(capsule->m_NextMaterial->SharedMaterial(),
              rig.Config().GamePlay.ThemeNextColorMaterialAt(2));
    ASSERT_TRUE(IsPlaying(firstSplash));
    EXPECT_NEAR(glm::length(firstSplash->GetTransform()->Position() - at), 0, kEps);
    EXPECT_NEAR(std::abs(glm::dot(firstSplash->GetTransform()->Rotation(),
                                  engine::math::Euler({-90, 0, 0}))),
                1, 1e-5f);
    EXPECT_EQ(rig.pooler->poolDictionary.at("splash").front(), ring.front());

    b->SetPosition(at - engine::Vec3{0.25f, 0, 0});
    const engine::Ref<engine::ParticleSystem> nextSplash = ring.front();
    rig.Frames(2);
    EXPECT_EQ(capsule->m_Collcount, 2);
    EXPECT_EQ(rig.game->CapsuleCount, before - 1) << "a capsule counts once";
    EXPECT_FALSE(IsPlaying(nextSplash)) << "no second splash";

    // Tipped by the discs; the first contact to end leaves it as it is.
    capsule->GetTransform()->SetLocalEulerAngles({30, 0, 0});
    capsule->MyRigidbody->SetAngularVelocity({0, 0, 0});
    a->SetPosition({-50, 0, -50});
    rig.Frames(2);
    EXPECT_EQ(capsule->m_Collcount, 1);
    EXPECT_FALSE(rig.Tweens().IsTweeningTarget(capsule->GetTransform()));

    b->SetPosition({-50, 0, -50});
    ASSERT_GT(rig.FramesUntil([&] { return capsule->m_Collcount == 0; }, 10), 0);
    ASSERT_TRUE(rig.Tweens().IsTweeningTarget(capsule->GetTransform()));
    ASSERT_GT(rig.FramesUntil(
                  [&] { return !rig.Tweens().IsTweeningTarget(capsule->GetTransform()); }, 30),
              0);
    const engine::Vec3 upright = capsule->GetTransform()->LocalEulerAngles();
    EXPECT_NEAR(upright.x, 0, 0.01f);
    EXPECT_NEAR(upright.y, 1, 0.01f);
    EXPECT_NEAR(upright.z, 0, 0.01f);

    // Touched again once coloured: neither the count, nor the material, nor the pool moves.
    capsule->m_NextMaterial->SetSharedMaterial(nullptr);
    a->SetPosition(at + engine::Vec3{0.25f, 0, 0});
    rig.Frames(2);
    EXPECT_EQ(capsule->m_Collcount, 1);
    EXPECT_EQ(rig.game->CapsuleCount, before - 1);
    EXPECT_EQ(capsule->m_NextMaterial->SharedMaterial(), nullptr);
    EXPECT_FALSE(IsPlaying(nextSplash));
}

// The pool is a ring: with three effects the fourth splash restarts the first at its new place,
// in the theme's active colour.
TEST(SplashPool, ReusesTheEffectUsedLongestAgo) {
    PlayWorld rig;
    rig.OverrideSceneField("game", "ZantrelSDKSlim.GameManager", "ThemeIndex", 1);
    rig.Start();
    std::vector<engine::ParticleSystem*> spawned;
    const engine::Vec3 at{3, 0, 3};
    for (int i = 0; i <= 3; ++i) {
        const engine::Vec3 place{static_cast<float>(i), 0, 3};
        spawned.push_back(rig.pooler->SpawnFromPool("splash", place, engine::Quat{1, 0, 0, 0}));
        ASSERT_NE(spawned.back(), nullptr);
        if (i < 3) rig.Frames(5);
    }
    EXPECT_NE(spawned[0], spawned[1]);
    EXPECT_NE(spawned[1], spawned[2]);
    EXPECT_EQ(spawned[3], spawned[0]) << "the fourth splash reuses the first";

    engine::ParticleSystem* reused = spawned[3];
    EXPECT_NEAR(glm::length(reused->GetTransform()->Position() - at), 0, kEps);
    EXPECT_EQ(reused->GetTransform()->Parent(), rig.pooler->GetTransform());
    EXPECT_TRUE(reused->IsPlaying());
    EXPECT_EQ(reused->StartColor, rig.Config().GamePlay.ThemeActiveColor.at(1));
    // The new burst leaves from the new place, not from where the effect stood before.
    const auto& particles = reused->Particles();
    const int burst = reused->Bursts.at(0).count;
    ASSERT_GE(static_cast<int>(particles.size()), burst);
    for (size_t i = particles.size() - burst; i < particles.size(); ++i)
        EXPECT_LT(glm::length(particles[i].position - at), kEps);
    EXPECT_EQ(rig.pooler->poolDictionary.at("splash").size(), size_t(3));

    rig.ExpectErrors(1);
    EXPECT_EQ(rig.pooler->SpawnFromPool("confetti", at, engine::Quat{1, 0, 0, 0}), nullptr);
    EXPECT_TRUE(rig.log->Contains("ObjectPooler: no pool with the tag 'confetti'"));
}

// A pool size from a file is bounded: 2^31-1 copies would stall the start for good.
TEST(SplashPool, MakesAtMostItsBoundOfCopies) {
    PlayWorld rig;
    rig.OverrideSceneField("pooler", "ObjectPooler", "pool/size", 2147483647);
    rig.ExpectErrors(1);
    rig.Start();
    rig.Frame();
    EXPECT_EQ(rig.pooler->poolDictionary.at("splash").size(), size_t(ObjectPooler::k_MaxSize));
    EXPECT_TRUE(
        rig.log->Contains("ObjectPooler: the pool 'splash' asks for 2147483647 copies; making 64"));
}

// Each course part adds its Count on its first frame; the level session zeroed the count before.
TEST(LevelParts, AddTheirCapsulesOnTheirFirstFrame) {
    PlayWorld rig;
    rig.Prefs().SetInt("HighScoreLevel", 2);
    rig.Start();
    rig.Frame();
    ASSERT_EQ(rig.game->CapsuleCount, 1);
    for (int count : {2, 3})
        rig.world.CreateObject("Part")->AddComponent<levelCreate>()->Count = count;
    EXPECT_EQ(rig.game->CapsuleCount, 1);
    rig.Frame();
    EXPECT_EQ(rig.game->CapsuleCount, 6);
}

TEST(LevelSwitcher, SwapsItsLevelForTheStoredLevelModuloFour) {
    PlayWorld rig;
    rig.Start();
    engine::SceneObject* object = rig.world.CreateObject("LevelManager");
    auto* manager = object->AddComponent<LevelManager>();
    for (const char* course : {"Far", "Arc", "Fever", "Far"})
        manager->Levels.push_back(rig.CourseTemplate(course));

    rig.storage->SetCurrentLevel(6);
    manager->levelChange();
    engine::Ref<engine::SceneObject> level = manager->currentLevel;
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Name(), "Fever(Clone)");
    EXPECT_EQ(level->GetTransform()->Parent(), object->GetTransform());

    rig.storage->SetCurrentLevel(5);
    EXPECT_TRUE(manager->OnUiAction("levelChange"));
    rig.Frame();
    EXPECT_FALSE(level) << "the previous level is destroyed";
    EXPECT_EQ(manager->currentLevel->Name(), "Arc(Clone)");

    // Fewer templates than the cycle: an error instead of a read past the list.
    manager->Levels.resize(2);
    rig.storage->SetCurrentLevel(7);
    rig.ExpectErrors(1);
    manager->levelChange();
    EXPECT_FALSE(manager->currentLevel);
    EXPECT_TRUE(rig.log->Contains("LevelManager: Levels has no level 3"));
}

// A disc on two bodies: the end of one contact clears the flag until the next physics step
// reports the other again.
TEST(DiscContact, StaysInsideWhileAnotherBodyStillTouches) {
    PlayWorld rig;
    rig.Start();
    engine::Transform* disc = Toucher(rig, "Disc")->GetTransform();
    auto* flag = disc->GetSceneObject()->AddComponent<PlayerHandler>();
    engine::Transform* left = Toucher(rig, "Left")->GetTransform();
    engine::Transform* right = Toucher(rig, "Right")->GetTransform();
    disc->SetPosition({20, 0, 0});
    left->SetPosition({19.7f, 0, 0});
    right->SetPosition({20.3f, 0, 0});
    auto step = [&] { rig.world.StepSeconds(0.02); };  // one physics step per frame
    step();
    step();
    ASSERT_TRUE(flag->IsInside);

    left->SetPosition({-50, 0, 0});
    step();
    EXPECT_FALSE(flag->IsInside) << "the end of one contact clears it";
    step();
    EXPECT_TRUE(flag->IsInside) << "the other contact sets it again at the next step";

    right->SetPosition({-50, 0, 0});
    step();
    step();
    EXPECT_FALSE(flag->IsInside);
}

}  // namespace
}  // namespace play_test
