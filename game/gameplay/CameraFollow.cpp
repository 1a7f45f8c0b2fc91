/*
 * Runs one chain per frame: the debug key may change the preset, the label is refreshed, then the
 * pivot is read, the framing shift is computed from it, and the camera is eased towards their sum
 * with the preset's offset. ApplyPreset fills the offset that both the desired position and
 * FrameAhead's lens use, so it runs once at start, before any frame is followed. FrameCourse only
 * stores references; which capsules count is decided afresh each frame from their isColored flags.
 */
#include "game/gameplay/CameraFollow.h"

#include <array>
#include <span>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/config/GameConfig.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/CourseFraming.h"

void CameraFollow::OnStarted() {
    if (engine::Transform* first = m_FirstPlayerTransform.Get()) m_Target = first->Position();
    ApplyPreset();
}

void CameraFollow::OnAfterFrame() {
    engine::World& world = GetWorld();
    if (auto* input = world.Services().Get<engine::Input>();
        input && input->KeyPressedThisFrame(engine::Key::X)) {
        // With k_LastPreset at 5, preset 4 steps to 5, and 5 gives 6, which is past the last, so
        // it wraps to 0.
        index = index + 1 > k_LastPreset ? 0 : index + 1;
        ApplyPreset();
    }

    // A missing label skips only the label: the camera still has to follow.
    if (engine::Text* label = camText.Get()) {
        label->SetText("Camera angle : " + std::to_string(index));
        // A read-out for developers: kept up to date, shown only in debug mode.
        GameConfig* config = GameConfig::Instance();
        label->SetEnabled(config && config->Debug.DebugMode());
    }

    engine::Transform* pivot = Pivot();
    // Without a pivot the camera holds its place, and the target and shift keep their last values.
    if (!pivot) return;
    m_Target = pivot->Position();
    m_CourseShift = m_Course.empty() ? engine::Vec3{0, 0, 0} : FrameAhead(m_Target);
    m_DesiredPos = m_Target + m_Offset + m_CourseShift;
    engine::Transform* camera = GetTransform();
    // Starts from where the camera is now, not from the last smoothed value. A speed of 5 at a
    // frame time of 0.02 s gives 0.1, a tenth of the way left.
    m_SmoothedPos = engine::math::Lerp(camera->Position(), m_DesiredPos,
                                       m_SmoothSpeed * world.GetTime().DeltaTime());
    camera->SetPosition(m_SmoothedPos);
}

void CameraFollow::ApplyPreset() {
    GameConfig* config = GameConfig::Instance();
    // Without a configuration the offset and rotation already in use stay.
    if (!config) return;
    const CameraVariablesEditor::CameraVariableEditor preset = config->Camera.PresetAt(index);
    m_Offset = preset.pos;
    GetTransform()->SetRotation(preset.rot);
}

void CameraFollow::FrameCourse(const engine::SceneObject& level) {
    m_Course.clear();
    // The order found here is the order in which FrameAhead picks capsules, and
    // CourseFraming::Shift relies on it being nearest first.
    for (CapsuleContoller* capsule : level.GetComponentsInChildren<CapsuleContoller>(true))
        m_Course.emplace_back(capsule);
}

void CameraFollow::FrameForWelcome(bool welcomeUp) {
    m_PivotHeight = welcomeUp ? CourseFraming::k_WelcomePivotHeight : CourseFraming::k_PivotHeight;
}

engine::Vec3 CameraFollow::FrameAhead(engine::Vec3 pivot) const {
    // Every frame: the next capsules on the stack, no allocation.
    std::array<engine::Vec3, CourseFraming::k_Ahead> ahead;
    size_t count = 0;
    for (const engine::Ref<CapsuleContoller>& ref : m_Course) {
        const CapsuleContoller* capsule = ref.Get();
        // Capsules that are gone or already touched are passed over, so the window slides along:
        // once the first three are coloured, the fourth to seventh are framed.
        if (!capsule || capsule->isColored) continue;
        ahead[count++] = capsule->GetTransform()->Position();
        if (count == ahead.size()) break;
    }
    // The lens takes the preset's offset rather than the camera's present distance, so the easing
    // does not feed back into the shift. Without a Camera component the CameraLens defaults stand:
    // 60 degrees and aspect 1.
    CameraLens lens{GetTransform()->Rotation(), m_Offset};
    if (const auto* camera = GetComponent<engine::Camera>()) {
        lens.fieldOfView = camera->FieldOfView();
        lens.aspect = camera->Aspect();
    }
    // Only the first `count` slots are passed on; near the end of a course the remaining ones hold
    // no capsule.
    return CourseFraming::Shift(lens, pivot, std::span(ahead.data(), count), m_PivotHeight);
}

engine::Transform* CameraFollow::Pivot() const {
    const eventHandler* pair = m_EventHandlerSC.Get();
    return pair && pair->FirstRotating ? m_SecondPlayerTransform.Get()
                                       : m_FirstPlayerTransform.Get();
}

void CameraFollow::Visit(engine::FieldVisitor& v) {
    // The preset's offset, the course and the smoothed positions are not visited, since
    // ApplyPreset, FrameCourse and the frame update fill them at run time.
    Component::Visit(v);
    engine::Field(v, "offset", offset);
    engine::Field(v, "IsReleased", IsReleased);
    engine::Field(v, "camText", camText);
    engine::Field(v, "m_FirstPlayerTransform", m_FirstPlayerTransform);
    engine::Field(v, "m_SecondPlayerTransform", m_SecondPlayerTransform);
    engine::Field(v, "m_SmoothSpeed", m_SmoothSpeed);
    engine::Field(v, "m_EventHandlerSC", m_EventHandlerSC);
    engine::Field(v, "index", index);
}
