#pragma once
// CameraFollow: keeps the game camera trailing the pivot disc. After the frame's gameplay and
// tweens it eases the camera's position towards the pivot plus the selected preset's offset; the
// rotation is written only when a preset is applied (at start and when the debug key X cycles
// the presets). The label shows the preset in use.
//
// The presets are GameConfig's Camera.m_CameraVariablesEditor: `pos` the offset from the disc,
// `rot` the camera's world rotation.
//
// Once a course is built (FrameCourse) the camera also frames the walk: each frame the desired
// position is shifted along the ground so that the pivot sits low on the portrait screen and the
// next capsules of the course are inside it (CourseFraming). The shift is eased like the rest,
// so the view glides on as capsules are taken. A scene without a course keeps the preset's
// offset exactly.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/ui/Graphics.h"
#include "game/flow/CourseCamera.h"
#include "game/gameplay/CourseFraming.h"
#include "game/gameplay/eventHandler.h"

class CapsuleContoller;

class CameraFollow : public engine::Component, public CourseCamera {
    DW_COMPONENT(CameraFollow, "CameraFollow")

public:
    /// The preset the camera starts with.
    static constexpr int k_StartPreset = 4;
    /// X cycles through presets 0 to this one.
    static constexpr int k_LastPreset = 5;

    /// Not read: the offset comes from the preset.
    engine::Vec3 offset{0, 0, 0};
    /// Not read.
    bool IsReleased = false;
    /// Shows "Camera angle : <index>": written every frame, enabled only while the
    /// configuration's DebugMode is on.
    engine::Ref<engine::Text> camText;
    /// Number of the preset in use, 0 to 5.
    int index = k_StartPreset;

    void OnStarted() override;
    void OnAfterFrame() override;
    void Visit(engine::FieldVisitor& v) override;

    /// Frames the course under `level` (its capsules, in course order) from now on; called by
    /// the game manager when it has built a level.
    void FrameCourse(const engine::SceneObject& level) override;
    void FrameForWelcome(bool welcomeUp) override;
    /// This frame's framing shift along the ground, added to the preset's offset.
    engine::Vec3 CourseShift() const { return m_CourseShift; }

    engine::Vec3 Offset() const { return m_Offset; }
    engine::Vec3 Target() const { return m_Target; }
    engine::Vec3 DesiredPos() const { return m_DesiredPos; }

private:
    /// Offset from the preset; rotation of the camera set to the preset's.
    void ApplyPreset();
    /// The disc standing still: the second while the first swings, else the first.
    engine::Transform* Pivot() const;
    /// The framing shift for the pivot at `pivot`: the next untouched capsules framed.
    engine::Vec3 FrameAhead(engine::Vec3 pivot) const;

    engine::Ref<engine::Transform> m_FirstPlayerTransform;
    engine::Ref<engine::Transform> m_SecondPlayerTransform;
    /// Easing rate per second: each frame the camera covers this times the frame time of the
    /// way left (all of it once that reaches 1).
    float m_SmoothSpeed = 0;
    engine::Ref<eventHandler> m_EventHandlerSC;

    engine::Vec3 m_Offset{0, 0, 0};
    /// The framed course's capsules in course order (none: no framing) and this frame's shift.
    std::vector<engine::Ref<CapsuleContoller>> m_Course;
    engine::Vec3 m_CourseShift{0, 0, 0};
    /// Where the framing places the pivot on the screen (CourseFraming's heights).
    float m_PivotHeight = CourseFraming::k_PivotHeight;
    engine::Vec3 m_Target{0, 0, 0};
    engine::Vec3 m_DesiredPos{0, 0, 0};
    engine::Vec3 m_SmoothedPos{0, 0, 0};
};
