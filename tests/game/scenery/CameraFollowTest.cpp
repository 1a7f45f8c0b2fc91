#include "game/gameplay/CameraFollow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphics.h"
#include "game/gameplay/eventHandler.h"
#include "tests/game/scenery/SceneryTestSupport.h"

namespace scenery_test {
namespace {

using engine::Vec3;

float Distance(Vec3 a, Vec3 b) {
    return glm::length(a - b);
}

// A camera following a disc pair whose controller never runs: the test plays it by moving the
// discs and flipping FirstRotating.
class CameraRig : public SceneryWorld {
public:
    static constexpr float kSmoothSpeed = 3.0f;
    static inline const Vec3 kCameraStart{0, 10, -10};

    explicit CameraRig(float smoothSpeed = kSmoothSpeed) {
        for (int i = 0; i < GameConfig::k_CameraPresetCount; ++i)
            config->Camera.m_CameraVariablesEditor.push_back(
                {Vec3(float(i), 5.0f + i, -4.0f - i),
                 engine::math::AngleAxis(30.0f + 5.0f * i, engine::math::kRight)});
        first = Object("Disc_1")->GetTransform();
        second = Object("Disc_2")->GetTransform();
        first->SetPosition({0, 0.1f, 0});
        second->SetPosition({1.6f, 0.1f, 0});
        pair = Place<eventHandler>(Object("DiscPair"));
        label = Object("CameraLabel")->AddComponent<engine::Text>();

        engine::SceneObject* cameraObject = Object("Main Camera");
        cameraObject->GetTransform()->SetPosition(kCameraStart);
        cameraObject->AddComponent<engine::Camera>();
        follow = Place<CameraFollow>(cameraObject);
        camera = cameraObject->GetTransform();
        Fill(*follow, {{"camText", {{"ref", "CameraLabel"}}},
                       {"m_FirstPlayerTransform", {{"ref", "Disc_1"}}},
                       {"m_SecondPlayerTransform", {{"ref", "Disc_2"}}},
                       {"m_SmoothSpeed", smoothSpeed},
                       {"m_EventHandlerSC", {{"ref", "DiscPair"}}}});
        Awaken({cameraObject});
    }

    const CameraVariablesEditor::CameraVariableEditor& Preset(int i) const {
        return config->Camera.m_CameraVariablesEditor[i];
    }
    /// Where the camera settles behind `disc` with the preset in use.
    Vec3 Behind(const engine::Transform* disc) const {
        return disc->Position() + Preset(follow->index).pos;
    }

    engine::Input input{world};
    engine::Transform* first = nullptr;
    engine::Transform* second = nullptr;
    engine::Transform* camera = nullptr;
    eventHandler* pair = nullptr;
    engine::Text* label = nullptr;
    CameraFollow* follow = nullptr;
};

TEST(CameraFollow, StartsOnPresetFourAndEasesTowardsThePivotAtItsRate) {
    CameraRig rig;
    rig.Frame();
    EXPECT_EQ(rig.follow->index, 4);
    EXPECT_LT(engine::math::Angle(rig.camera->Rotation(), rig.Preset(4).rot), 0.01f);
    EXPECT_EQ(rig.label->GetText(), "Camera angle : 4");

    const Vec3 desired = rig.Behind(rig.first);
    const float step = CameraRig::kSmoothSpeed * float(kFrame);
    const Vec3 expected = CameraRig::kCameraStart + (desired - CameraRig::kCameraStart) * step;
    EXPECT_LT(Distance(rig.camera->Position(), expected), 1e-4f);

    // Each frame closes the same share of what is left.
    for (int i = 0; i < 30; ++i) {
        const float before = Distance(rig.camera->Position(), desired);
        rig.Frame();
        EXPECT_NEAR(Distance(rig.camera->Position(), desired), before * (1 - step), 1e-4f) << i;
    }
    rig.Frames(300);
    EXPECT_LT(Distance(rig.camera->Position(), desired), 1e-3f);
    EXPECT_EQ(rig.Problems(), std::vector<std::string>{});
}

// The camera trails the pivot; after a successful tap the pivot is the other disc and the camera
// glides there instead of jumping, and the swinging disc never pulls it.
TEST(CameraFollow, FollowsThePivotAndNeverTheSwingingDisc) {
    CameraRig rig;
    rig.Frames(400);
    const Vec3 onFirst = rig.Behind(rig.first);
    ASSERT_LT(Distance(rig.camera->Position(), onFirst), 1e-3f);

    // The second disc swings round the first: the camera stays.
    const Vec3 pivot = rig.first->Position();
    for (int i = 0; i < 60; ++i) {
        rig.second->RotateAround(pivot, engine::math::kUp, -3.0f);
        rig.Frame();
        EXPECT_LT(Distance(rig.camera->Position(), onFirst), 1e-3f) << i;
    }

    // The tap: the second disc is the pivot now and the first one swings.
    rig.pair->FirstRotating = true;
    const Vec3 onSecond = rig.Behind(rig.second);
    const float gap = Distance(onFirst, onSecond);
    ASSERT_GT(gap, 1.0f);
    rig.Frame();
    const float covered = Distance(onFirst, rig.camera->Position());
    EXPECT_NEAR(covered, gap * CameraRig::kSmoothSpeed * float(kFrame), 1e-3f)
        << "one frame covers only its share of the new gap";

    const Vec3 secondPivot = rig.second->Position();
    for (int i = 0; i < 400; ++i) {
        rig.first->RotateAround(secondPivot, engine::math::kUp, 3.0f);
        rig.Frame();
    }
    EXPECT_LT(Distance(rig.camera->Position(), onSecond), 1e-3f);
}

TEST(CameraFollow, AFrameLongEnoughPutsTheCameraExactlyOnItsMark) {
    // 3 per second for 0.5 s is more than the whole way; 2 per second for 0.5 s is exactly it.
    for (float speed : {3.0f, 2.0f}) {
        SCOPED_TRACE(speed);
        CameraRig rig(speed);
        rig.Frame(0.5);
        EXPECT_EQ(rig.camera->Position(), rig.Behind(rig.first));
    }
}

// X moves on to the next preset, wrapping after 5; the rotation changes only then.
TEST(CameraFollow, TheDebugKeyCyclesThePresetsAndTheLabelFollows) {
    CameraRig rig;
    rig.Frame();
    const engine::Quat turned = engine::math::AngleAxis(12.0f, engine::math::kUp);
    rig.camera->SetRotation(turned);
    rig.Frames(10);
    EXPECT_LT(engine::math::Angle(rig.camera->Rotation(), turned), 0.01f)
        << "between presets only the position is driven";

    for (int expected : {5, 0, 1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(expected);
        rig.input.TapKey(engine::Key::X);
        rig.Frame();
        EXPECT_EQ(rig.follow->index, expected);
        EXPECT_EQ(rig.label->GetText(), "Camera angle : " + std::to_string(expected));
        EXPECT_LT(engine::math::Angle(rig.camera->Rotation(), rig.Preset(expected).rot), 0.01f);
        EXPECT_EQ(rig.follow->Offset(), rig.Preset(expected).pos);
    }

    // Holding the key is one press.
    rig.input.PressKey(engine::Key::X);
    rig.Frames(20);
    rig.input.ReleaseKey(engine::Key::X);
    rig.Frame();
    EXPECT_EQ(rig.follow->index, 1);
    rig.Frames(400);
    EXPECT_LT(Distance(rig.camera->Position(), rig.Behind(rig.first)), 1e-3f);
}

// The preset label is written every frame but shown to players only in debug mode; the flag is
// honoured only in a development build.
TEST(CameraFollow, TheLabelIsWrittenAlwaysAndShownOnlyInDebugMode) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        CameraRig rig;
        rig.config->Debug.m_DebugMode = debug;
        for (int frame = 0; frame < 3; ++frame) {
            rig.input.TapKey(engine::Key::X);
            rig.Frame();
            rig.input.ReleaseAll();
            EXPECT_EQ(rig.label->GetText(), "Camera angle : " + std::to_string(rig.follow->index));
            EXPECT_EQ(rig.label->Enabled(), rig.config->Debug.DebugMode());
        }
#ifdef NDEBUG
        EXPECT_FALSE(rig.label->Enabled());
#else
        EXPECT_EQ(rig.label->Enabled(), debug);
#endif
    }
}

}  // namespace
}  // namespace scenery_test
