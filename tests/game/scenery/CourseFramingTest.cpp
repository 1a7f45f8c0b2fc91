#include "game/gameplay/CourseFraming.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "tests/game/scenery/SceneryTestSupport.h"

namespace scenery_test {
namespace {

using engine::Vec3;

// The game's own camera: preset 4 (8 up, 7 back, 45 degrees down), 60 degrees, a 360 x 640
// portrait screen. Each case is checked through the engine's projection of a camera standing at
// the pivot + preset + shift, so the framing's own ground geometry is checked too.
class FramedCamera : public SceneryWorld {
public:
    static inline const Vec3 kPreset{0, 8, -7};

    FramedCamera() {
        engine::SceneObject* object = Object("Main Camera");
        object->GetTransform()->SetRotation(engine::math::AngleAxis(45, engine::math::kRight));
        camera = object->AddComponent<engine::Camera>();
        camera->SetFieldOfView(60);
        camera->SetPixelSize(360, 640);
        lens = {object->GetTransform()->Rotation(), kPreset, 60, camera->Aspect()};
    }

    /// Where `world` shows, in device units (-1 to 1), once the camera frames `ahead`.
    std::vector<Vec3> Framed(Vec3 pivot, const std::vector<Vec3>& ahead) {
        const Vec3 shift = CourseFraming::Shift(lens, pivot, ahead);
        EXPECT_EQ(shift.y, 0);
        camera->GetTransform()->SetPosition(pivot + kPreset + shift);
        std::vector<Vec3> out;
        for (Vec3 p : ahead)
            out.push_back(Device(p));
        out.insert(out.begin(), Device(pivot));
        return out;
    }
    Vec3 Device(Vec3 world) const {
        const Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x / 360 * 2 - 1, s.y / 640 * 2 - 1, s.z};
    }

    engine::Camera* camera = nullptr;
    CameraLens lens;
};

TEST(CourseFraming, PutsThePivotLowWhenNothingAheadPullsTheView) {
    FramedCamera rig;
    for (Vec3 pivot : {Vec3{0, 0.1f, 0}, Vec3{9.4f, 0.1f, -3.2f}}) {
        // Capsules up the screen and near the middle pull nothing.
        const std::vector<Vec3> ahead{pivot + Vec3{1.2f, 0, 0.5f}, pivot + Vec3{2.2f, 0, 2.0f}};
        for (const std::vector<Vec3>& course : {std::vector<Vec3>{}, ahead}) {
            const std::vector<Vec3> seen = rig.Framed(pivot, course);
            EXPECT_NEAR(seen[0].y, -0.55f, 0.01f);
            EXPECT_GT(seen[0].z, 0) << "in front of the camera";
            for (const Vec3& s : seen)
                EXPECT_LT(std::abs(s.x), 0.8f);
        }
    }
}

// Capsules off the screen bring the view round to them: those below the bottom margin move it
// back, those off a side move it sideways, the nearest first; the pivot never leaves its band.
TEST(CourseFraming, KeepsTheNextCapsulesOnTheScreenAndThePivotInsideItsBand) {
    FramedCamera rig;
    const Vec3 pivot{2, 0.1f, 1};
    struct Case {
        const char* name;
        std::vector<Vec3> ahead;
        size_t framed;  // how many of them fit
    };
    const Case cases[] = {
        {"below", {pivot + Vec3{0, 0, -2.5f}}, 1},
        {"right", {pivot + Vec3{3.0f, 0, 0}}, 1},
        {"left", {pivot + Vec3{-2.6f, 0, -1}}, 1},
        {"a row to the right",
         {pivot + Vec3{0.7f, 0, 0}, pivot + Vec3{1.4f, 0, 0}, pivot + Vec3{2.1f, 0, 0},
          pivot + Vec3{2.8f, 0, 0}},
         4},
        {"too wide: the far one left out", {pivot + Vec3{3.0f, 0, 0}, pivot + Vec3{-6, 0, 0}}, 1},
        {"far below: the pivot stays under the band", {pivot + Vec3{0, 0, -12}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Vec3> seen = rig.Framed(pivot, c.ahead);
        EXPECT_LE(std::abs(seen[0].x), 0.45f + 1e-3f);
        EXPECT_GE(seen[0].y, -0.55f - 1e-3f);
        EXPECT_LE(seen[0].y, 0.5f + 1e-3f);
        for (size_t i = 1; i <= c.framed; ++i) {
            EXPECT_LE(std::abs(seen[i].x), 0.8f + 1e-3f) << i;
            EXPECT_GE(seen[i].y, -0.8f - 1e-3f) << i;
        }
        for (size_t i = c.framed + 1; i < seen.size(); ++i)
            EXPECT_TRUE(std::abs(seen[i].x) > 0.8f || seen[i].y < -0.8f) << i;
    }
}

TEST(CourseFraming, ALensThatDoesNotLookDownGetsNoShift) {
    FramedCamera rig;
    rig.lens.rotation = engine::math::AngleAxis(-10, engine::math::kRight);
    EXPECT_EQ(CourseFraming::Shift(rig.lens, {0, 0.1f, 0}, std::vector<Vec3>{{0, 0.1f, -3}}),
              Vec3(0, 0, 0));
}

}  // namespace
}  // namespace scenery_test
