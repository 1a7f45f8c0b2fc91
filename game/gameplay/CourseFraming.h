#pragma once
// CourseFraming: where the follow camera should stand, relative to its preset's place behind the
// pivot, so that a portrait screen shows the walk rather than empty ground. The camera keeps the
// preset's rotation and height; only a shift along the ground is chosen:
//
// - the pivot is placed low on the screen (k_PivotHeight), since the course lies ahead of it,
// - the next capsules of the course are kept inside the screen's margins: the camera moves back
//   for those that lie below the bottom margin and sideways towards those off a side,
// - the pivot itself always stays inside the margins and below the HUD band at the top.
//
// Screen places are in normalised device units: -1 the bottom or left edge, +1 the top or right.
// Pure: the camera's preset and lens in, a shift out; nothing of the world is read.

#include <span>

#include "engine/math/Math.h"

struct CameraLens {
    /// The preset's world rotation and offset from the pivot.
    engine::Quat rotation{1, 0, 0, 0};
    engine::Vec3 offset{0, 0, 0};
    /// Vertical field of view in degrees; width over height of the screen.
    float fieldOfView = 60;
    float aspect = 1;
};

class CourseFraming {
public:
    /// Where the pivot sits when nothing ahead pulls the view.
    static constexpr float k_PivotHeight = -0.55f;
    /// Where it sits while the welcome screen waits for the first tap: above that screen's
    /// button, which covers the low part of the screen.
    static constexpr float k_WelcomePivotHeight = -0.25f;
    /// Capsules ahead are kept above this line and inside +-k_SideMargin.
    static constexpr float k_BottomMargin = -0.8f;
    static constexpr float k_SideMargin = 0.8f;
    /// The pivot stays inside +-k_PivotSide, so that the disc swinging round it (some quarter of
    /// the screen's width away) stays on the screen.
    static constexpr float k_PivotSide = 0.45f;
    /// The pivot never goes above this line (the HUD band covers the top of the screen).
    static constexpr float k_TopMargin = 0.5f;
    /// How many of the next capsules are framed.
    static constexpr int k_Ahead = 4;

    /// The camera's shift along the ground (y is 0) for a pivot at `pivot` and the next capsules
    /// `ahead` in course order (the nearest first), the pivot placed at `pivotHeight` when nothing
    /// pulls the view. A lens that does not look down at the ground gets no shift.
    static engine::Vec3 Shift(const CameraLens& lens, engine::Vec3 pivot,
                              std::span<const engine::Vec3> ahead,
                              float pivotHeight = k_PivotHeight);
};
