#include <gtest/gtest.h>

#include <vector>

#include "EffectsTestSupport.h"
#include "_ZantrelSDK_Slim/effects/FixedTimeParticleSystem.h"
#include "_ZantrelSDK_Slim/effects/SimpleRotator.h"
#include "_ZantrelSDK_Slim/effects/UVPanner.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using ZantrelSDKSlim::eUpdateType;

constexpr double kFrame60 = 1.0 / 60.0;

class VisualHelpersTest : public effects_test::EffectsFixture {};

// The panner draws on a copy of its mesh: tiled once at start, then moved by direction * speed *
// frame time each frame; the shared asset and its other users keep their coordinates. With no
// speed or no direction the coordinates stay put after the tiling.
TEST_F(VisualHelpersTest, UVPannerTilesOnceThenScrollsItsOwnCopy) {
    struct Case {
        float speed;
        Vec2 direction;
        Vec2 perSecond;
    };
    const Case cases[] = {{0.5f, {1, -2}, {0.5f, -1}}, {0, {1, 0}, {0, 0}}, {3, {0, 0}, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        auto* shared = static_cast<engine::Mesh*>(
            world.AddAsset(engine::Mesh::FromPrimitive(engine::PrimitiveMesh::Quad)));
        const std::vector<Vec2> original = shared->Uv();
        engine::SceneObject* water = Object("Water");
        auto* filter = water->AddComponent<engine::MeshFilter>();
        filter->SetSharedMesh(shared);
        auto* other = Object("Other")->AddComponent<engine::MeshFilter>();
        other->SetSharedMesh(shared);
        auto* panner = water->AddComponent<ZantrelSDKSlim::UVPanner>();
        panner->MeshFilter = filter;
        panner->UVScale = {2, 1};
        panner->AnimationSpeed = c.speed;
        panner->UVPanDirection = c.direction;

        Frames(30, kFrame60);  // the start, then 30 frames of movement
        ASSERT_NE(filter->SharedMesh(), shared);
        EXPECT_EQ(other->SharedMesh(), shared);
        EXPECT_EQ(shared->Uv(), original);
        const std::vector<Vec2>& uv = filter->SharedMesh()->Uv();
        ASSERT_EQ(uv.size(), original.size());
        for (size_t i = 0; i < uv.size(); ++i) {
            Vec2 expected = original[i] * Vec2(2, 1) + c.perSecond * 0.5f;
            EXPECT_NEAR(uv[i].x, expected.x, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(uv[i].y, expected.y, 1e-4f) << "vertex " << i;
        }
        world.DestroyImmediate(water);
    }
}

// The rotator turns only in the step its update type names, by that step's time, and follows a
// change of the type from the next step on.
TEST_F(VisualHelpersTest, SimpleRotatorTurnsInTheChosenStepOnly) {
    struct Case {
        eUpdateType type;
        float degreesAfterHalfASecond;  // 30 frames of 1/60 s hold 25 physics steps of 0.02 s
    };
    const Case cases[] = {{eUpdateType::EveryFrame, 45},
                          {eUpdateType::EveryPhysicsStep, 45},
                          {eUpdateType::AfterFrame, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        engine::SceneObject* wheel = Object("Wheel");
        auto* rotator = wheel->AddComponent<ZantrelSDKSlim::SimpleRotator>();
        rotator->UpdateType = c.type;
        rotator->Speed = 1.5f;
        rotator->RotationVector = {0, 60, 0};
        Frames(30, kFrame60);
        EXPECT_NEAR(wheel->GetTransform()->LocalEulerAngles().y, c.degreesAfterHalfASecond, 1e-2f);
        world.DestroyImmediate(wheel);
    }

    // Frames of 0.01 s: a physics step in every second frame, so the physics-step rotator stands
    // still in the frames between.
    engine::SceneObject* wheel = Object("Wheel");
    auto* rotator = wheel->AddComponent<ZantrelSDKSlim::SimpleRotator>();
    rotator->UpdateType = eUpdateType::EveryPhysicsStep;
    rotator->Speed = 1;
    rotator->RotationVector = {0, 100, 0};
    std::vector<float> angles;
    for (int i = 0; i < 4; ++i) {
        Frames(1, 0.01);
        angles.push_back(wheel->GetTransform()->LocalEulerAngles().y);
    }
    EXPECT_NEAR(angles[0], 0, 1e-3f);
    EXPECT_NEAR(angles[1], 2, 1e-3f);
    EXPECT_NEAR(angles[2], 2, 1e-3f);
    EXPECT_NEAR(angles[3], 4, 1e-3f);

    rotator->UpdateType = eUpdateType::EveryFrame;
    Frames(1, 0.01);  // a frame without a physics step: the frame step turns it now
    EXPECT_NEAR(wheel->GetTransform()->LocalEulerAngles().y, 5, 1e-3f);
    Frames(1, 0.01);  // a frame with one, which turns it no more
    EXPECT_NEAR(wheel->GetTransform()->LocalEulerAngles().y, 6, 1e-3f);
}

class FixedTimeParticlesTest : public effects_test::EffectsFixture {
protected:
    FixedTimeParticlesTest() {
        engine::SceneObject* root = Object("Sparks");
        effect = root->AddComponent<engine::ParticleSystem>();
        child = Object("Trail", {0, 0, 0}, root)->AddComponent<engine::ParticleSystem>();
        for (engine::ParticleSystem* ps : {effect, child}) {
            ps->StartLifetime = 100;
            ps->Bursts = {{0, 5}};
        }
        driver = root->AddComponent<ZantrelSDKSlim::FixedTimeParticleSystem>();
        driver->ps = effect;
        world.Awaken({root});
    }
    engine::ParticleSystem* effect = nullptr;
    engine::ParticleSystem* child = nullptr;
    ZantrelSDKSlim::FixedTimeParticleSystem* driver = nullptr;
};

// The effect and its child advance by the fixed step in physics steps only: frames of 0.01 s
// age the particles by 0.02 s in every second frame and not at all in the others.
TEST_F(FixedTimeParticlesTest, AdvancesInPhysicsStepsOnly) {
    driver->Play();
    ASSERT_EQ(effect->Particles().size(), 5u);
    ASSERT_EQ(child->Particles().size(), 5u);
    const float expected[] = {0, 0.02f, 0.02f, 0.04f};
    for (float age : expected) {
        Frames(1, 0.01);
        for (engine::ParticleSystem* ps : {effect, child})
            EXPECT_NEAR(ps->Particles()[0].age, age, 1e-5f);
    }
}

// Play again restarts from time 0 with the bursts anew; after Stop the particles stay visible and
// do not move in the frames that follow.
TEST_F(FixedTimeParticlesTest, PlayRestartsAndStopFreezes) {
    driver->Play();
    Frames(10);
    driver->Play();
    EXPECT_EQ(effect->Particles().size(), 5u);
    EXPECT_EQ(effect->Particles()[0].age, 0);
    Frames(5);
    EXPECT_NEAR(effect->Particles()[0].age, 0.1f, 1e-5f);

    driver->Stop();
    std::vector<Vec3> stopped;
    for (const engine::Particle& p : effect->Particles())
        stopped.push_back(p.position);
    Frames(20);
    ASSERT_EQ(effect->Particles().size(), 5u);
    for (size_t i = 0; i < stopped.size(); ++i)
        EXPECT_EQ(effect->Particles()[i].position, stopped[i]);
    EXPECT_FALSE(driver->playing);
}

}  // namespace
