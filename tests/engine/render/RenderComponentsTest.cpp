#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {
constexpr double kFrame = 1.0 / 60;
}

// A point straight ahead of the camera lands in the middle of the screen, at its distance; the
// screen-to-world conversion takes it back.
TEST(Camera, ProjectsAheadToScreenCentreAndBack) {
    World w;
    Camera* cam = w.CreateObject("Cam")->AddComponent<Camera>();
    cam->SetPixelSize(1080, 1920);
    cam->GetTransform()->SetPosition({1, 2, 3});
    cam->GetTransform()->SetEulerAngles({0, 90, 0});  // looking along +x
    Vec3 s = cam->WorldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(s.x, 540, 1e-2);
    EXPECT_NEAR(s.y, 960, 1e-2);
    EXPECT_NEAR(s.z, 10, 1e-4);
    // A point to the camera's right shows right of centre (left-handed: right of +x is -z).
    EXPECT_GT(cam->WorldToScreenPoint({11, 2, 2}).x, 540);
    Vec3 back = cam->ScreenToWorldPoint({300, 500, 7});
    Vec3 again = cam->WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 300, 1e-2);
    EXPECT_NEAR(again.y, 500, 1e-2);
}

TEST(Camera, FindMainPrefersTheMainCamera) {
    World w;
    Camera* other = w.CreateObject("Other")->AddComponent<Camera>();
    other->IsMain = false;
    Camera* main = w.CreateObject("Main")->AddComponent<Camera>();
    EXPECT_EQ(Camera::FindMain(w), main);
    main->GetSceneObject()->SetActive(false);
    EXPECT_EQ(Camera::FindMain(w), other);
}

// Each burst fires once per play, at its time; Stop(clear) empties the effect at once.
TEST(ParticleSystem, BurstsFireOncePerPlayAtTheirTimes) {
    World w;
    auto* ps = w.CreateObject("Splash")->AddComponent<ParticleSystem>();
    ps->StartLifetime = 5;
    ps->Duration = 0.5f;
    ps->Bursts = {{0, 10}, {0.5f, 4}};
    ps->Play();
    EXPECT_EQ(ps->Particles().size(), 10u);
    for (int i = 0; i < 20; ++i)
        w.StepSeconds(kFrame);
    EXPECT_EQ(ps->Particles().size(), 10u);
    for (int i = 0; i < 15; ++i)
        w.StepSeconds(kFrame);
    EXPECT_EQ(ps->Particles().size(), 14u);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());
    ps->Stop(true);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_EQ(ps->Particles().size(), 10u);
}

TEST(ParticleSystem, ParticlesDieAfterTheirLifetimeAndRespectTheCap) {
    World w;
    auto* ps = w.CreateObject("Splash")->AddComponent<ParticleSystem>();
    ps->StartLifetime = 0.25f;
    ps->Duration = 0.1f;
    ps->MaxParticles = 6;
    ps->Bursts = {{0, 50}};
    ps->StartColor = {1, 0, 0, 1};
    ps->Play();
    ASSERT_EQ(ps->Particles().size(), 6u);
    EXPECT_EQ(ps->Particles()[0].color, (Color{1, 0, 0, 1}));
    for (int i = 0; i < 16; ++i)
        w.StepSeconds(kFrame);
    EXPECT_FALSE(ps->IsPlaying());
}

// An effect set to play on awake plays each time its object becomes active, not only the first
// time: shown, played out, hidden and shown again, it bursts again. Hiding it clears what was
// left. One set to wait for Play stays still whenever it is shown.
TEST(ParticleSystem, PlayOnAwakePlaysAtEveryActivation) {
    for (bool playOnAwake : {true, false}) {
        SCOPED_TRACE(playOnAwake);
        World w;
        SceneObject* effect = w.CreateObject("Confetti");
        effect->SetActive(false);
        auto* ps = effect->AddComponent<ParticleSystem>();
        ps->PlayOnAwake = playOnAwake;
        ps->StartLifetime = 0.25f;
        ps->Duration = 0.1f;
        ps->Bursts = {{0, 10}};
        const size_t burst = playOnAwake ? 10u : 0u;
        for (int shown = 0; shown < 3; ++shown) {
            SCOPED_TRACE(shown);
            effect->SetActive(true);
            EXPECT_EQ(ps->Particles().size(), burst);
            EXPECT_EQ(ps->IsEmitting(), playOnAwake);
            for (int i = 0; i < 30; ++i)
                w.StepSeconds(kFrame);
            EXPECT_FALSE(ps->IsPlaying());
            w.StepSeconds(kFrame);
            EXPECT_TRUE(ps->Particles().empty());
            effect->SetActive(false);
        }
        effect->SetActive(true);
        w.StepSeconds(kFrame);
        effect->SetActive(false);
        EXPECT_TRUE(ps->Particles().empty());
    }
}

// Two worlds with the same seed play the same effect particle for particle.
TEST(ParticleSystem, ReplaysExactlyForTheSameSeed) {
    auto run = [] {
        World w;
        w.GetRandom().SetSeed(7);
        auto* ps = w.CreateObject("Splash")->AddComponent<ParticleSystem>();
        ps->Play();
        for (int i = 0; i < 10; ++i)
            w.StepSeconds(kFrame);
        std::vector<Vec3> out;
        for (auto& p : ps->Particles())
            out.push_back(p.position);
        return out;
    };
    EXPECT_EQ(run(), run());
}

// Every direction comes from the world's generator, in turn: an effect predicted from a copy of
// that generator's state matches particle for particle, the world's generator has moved on by
// exactly those draws, and the next play goes on with the sequence instead of repeating it.
TEST(ParticleSystem, DrawsEveryDirectionFromTheWorldsGenerator) {
    World w;
    w.GetRandom().SetSeed(7);
    auto* ps = w.CreateObject("Splash")->AddComponent<ParticleSystem>();
    ps->StartLifetime = 5;
    ps->Gravity = 0;
    ps->Bursts = {{0, 3}};
    Random predicted;
    predicted.SetState(w.GetRandom().State());
    Vec3 firstPlay{0, 0, 0};
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        ps->Stop(true);
        ps->Play();
        ASSERT_EQ(ps->Particles().size(), 3u);
        for (const Particle& p : ps->Particles())
            EXPECT_EQ(p.velocity, glm::normalize(predicted.InsideUnitSphere()) * ps->StartSpeed);
        EXPECT_EQ(w.GetRandom().State(), predicted.State());
        // A frame later they have flown on along those directions, and nothing more was drawn.
        const Vec3 velocity = ps->Particles()[0].velocity;
        w.StepSeconds(kFrame);
        const float dt = static_cast<float>(w.GetTime().DeltaTime());
        EXPECT_LT(glm::length(ps->Particles()[0].position - velocity * dt), 1e-5f);
        EXPECT_EQ(w.GetRandom().State(), predicted.State());
        if (play == 0)
            firstPlay = velocity;
        else
            EXPECT_NE(velocity, firstPlay) << "the second play repeated the first";
    }
}

TEST(LineRenderer, LocalPointsFollowTheObject) {
    World w;
    auto* line = w.CreateObject("Line")->AddComponent<LineRenderer>();
    line->GetTransform()->SetPosition({0, 1, 0});
    line->SetPosition(1, {0, 0, 2});
    line->SetPosition(5, {9, 9, 9});  // past the count: ignored
    EXPECT_EQ(line->PositionCount(), 2);
    line->UseWorldSpace = false;
    EXPECT_EQ(line->WorldPoints()[1], (Vec3{0, 1, 2}));
    line->UseWorldSpace = true;
    EXPECT_EQ(line->WorldPoints()[1], (Vec3{0, 0, 2}));
}

// A renderer's own colour overrides the shared material without changing it.
TEST(MeshRenderer, OwnColourLeavesTheSharedMaterialAlone) {
    World w;
    auto* mat = static_cast<Material*>(w.AddAsset(std::make_unique<Material>()));
    mat->BaseColor = {0, 0, 1, 1};
    auto* a = w.CreateObject("A")->AddComponent<MeshRenderer>();
    auto* b = w.CreateObject("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(mat);
    b->SetSharedMaterial(mat);
    a->SetColor({1, 0, 0, 1});
    EXPECT_EQ(a->GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b->GetColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(mat->BaseColor, (Color{0, 0, 1, 1}));
    a->SetSharedMaterial(mat);  // a new material drops the own colour
    EXPECT_EQ(a->GetColor(), (Color{0, 0, 1, 1}));
}
