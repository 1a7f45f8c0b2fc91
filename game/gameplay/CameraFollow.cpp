#include "game/gameplay/CameraFollow.h"

#include <algorithm>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/config/GameConfig.h"
#include "game/gameplay/CapsuleContoller.h"

void CameraFollow::OnStarted() {
    if (engine::Transform* first = m_FirstPlayerTransform.Get()) m_Target = first->Position();
    ApplyPreset();
}

void CameraFollow::OnAfterFrame() {
    engine::World& world = GetWorld();
    if (auto* input = world.Services().Get<engine::Input>();
        input && input->KeyPressedThisFrame(engine::Key::X)) {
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
    if (!pivot) return;
    m_Target = pivot->Position();
    m_DesiredPos = m_Target + m_Offset + engine::Vec3{0, 0, m_CourseShift};
    engine::Transform* camera = GetTransform();
    m_SmoothedPos = engine::math::Lerp(camera->Position(), m_DesiredPos,
                                       m_SmoothSpeed * world.GetTime().DeltaTime());
    camera->SetPosition(m_SmoothedPos);
}

void CameraFollow::ApplyPreset() {
    GameConfig* config = GameConfig::Instance();
    if (!config) return;
    const CameraVariablesEditor::CameraVariableEditor preset = config->Camera.PresetAt(index);
    m_Offset = preset.pos;
    GetTransform()->SetRotation(preset.rot);
}

void CameraFollow::FrameCourse(const engine::SceneObject& level) {
    float nearest = 0, farthest = 0;
    bool any = false;
    for (const CapsuleContoller* capsule : level.GetComponentsInChildren<CapsuleContoller>(true)) {
        const float z = capsule->GetTransform()->Position().z;
        nearest = any ? std::min(nearest, z) : z;
        farthest = any ? std::max(farthest, z) : z;
        any = true;
    }
    m_CourseShift =
        any ? std::clamp((nearest + farthest) / 2, -k_MaxCourseShift, k_MaxCourseShift) : 0.0f;
}

engine::Transform* CameraFollow::Pivot() const {
    const eventHandler* pair = m_EventHandlerSC.Get();
    return pair && pair->FirstRotating ? m_SecondPlayerTransform.Get()
                                       : m_FirstPlayerTransform.Get();
}

void CameraFollow::Visit(engine::FieldVisitor& v) {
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
