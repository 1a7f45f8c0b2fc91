/*
 * Steps a bare world by hand to check that a disc moved close to a crate swaps its whole model for
 * the exploded one and throws the piece, and that a second approach does not start it over.
 */
#include "game/gameplay/ProximityExplosion.h"

#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/PlayerHandler.h"

namespace {

using engine::Vec3;

// The prop goes off the first frame a disc comes within reach across the ground (its height does
// not count), and only once: the pieces thrown then keep flying when the disc comes back.
TEST(ProximityExplosion, GoesOffOnceWhenADiscComesNear) {
    engine::World world;
    engine::PhysicsOf(world);
    engine::SceneObject* disc = world.CreateObject("Disc");
    disc->AddComponent<PlayerHandler>();
    disc->GetTransform()->SetPosition({0, 0, 0});

    engine::SceneObject* crate = world.CreateObject("Crate");
    crate->GetTransform()->SetPosition({3, -0.2f, 0});
    engine::SceneObject* model = world.CreateObject("Model", crate->GetTransform());
    engine::SceneObject* exploded = world.CreateObject("Exploded Model", crate->GetTransform());
    engine::SceneObject* piece = world.CreateObject("Piece", exploded->GetTransform());
    auto* exploding = crate->AddComponent<ZantrelSDKSlim::ExplodingObjectBase>();
    exploding->Model = model;
    exploding->ExplodedModel = exploded;
    exploding->ExplosionForceRange = {4, 4};
    exploding->ExplosionRadius = 5;
    exploding->SetRefs();
    auto* trigger = crate->AddComponent<ProximityExplosion>();
    trigger->TriggerDistance = 1.5f;

    // The disc is still 3 away, twice the reach, so the model must stay shown.
    world.StepSeconds(0.02);
    world.StepSeconds(0.02);
    EXPECT_TRUE(model->ActiveSelf());

    // With the height gap of 1.2 counted the distance would be about 1.84, beyond 1.5, so only a
    // flat measure passes.
    disc->GetTransform()->SetPosition({1.7f, 1.0f, 0.5f});  // 1.39 away across the ground
    world.StepSeconds(0.02);
    EXPECT_TRUE(trigger->HasExploded);
    EXPECT_FALSE(model->ActiveSelf());
    EXPECT_TRUE(exploded->ActiveSelf());

    for (int i = 0; i < 10; ++i)
        world.StepSeconds(0.02);
    // The piece was given no position of its own, so this length is how far it has flown.
    Vec3 flying = piece->GetTransform()->LocalPosition();
    EXPECT_GT(glm::length(flying), 0.3f);
    disc->GetTransform()->SetPosition({3, 0, 0});
    world.StepSeconds(0.02);
    // A second blast that put the piece back would drop this length towards 0; 0.05 is the slack
    // allowed.
    EXPECT_GT(glm::length(piece->GetTransform()->LocalPosition()), glm::length(flying) - 0.05f);
}

}  // namespace
