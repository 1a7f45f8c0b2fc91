/*
 * Runs a held background load, a cosmetic bar fill and a finishing step as cooperating routines.
 * They share the load handle, the bar and two flags: the load loop starts the finishing step,
 * which gives permission to switch back through m_IsSwitchAllowed.
 */
#include "game/loader/Loader.h"

#include "engine/core/World.h"

void Loader::OnCreated() {
    StartRoutine(LoadScene());
    m_Progress = StartRoutine(Progress());
}

engine::Routine Loader::LoadScene() {
    m_Load = GetWorld().LoadSceneAsync(SceneName);
    m_Load->SetAllowSceneActivation(false);
    while (!m_Load->IsDone()) {
        if (m_Load->Progress() >= k_ProgressCap) {
            // This branch is reached every frame while the delay runs; the flag keeps a second
            // StopProgress from starting.
            if (!m_IsInitStop) {
                m_IsInitStop = true;
                StartRoutine(StopProgress());
            }
            if (m_IsSwitchAllowed) m_Load->SetAllowSceneActivation(true);
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine Loader::Progress() {
    // From 0, steps of 0.01 take about 90 frames, so the fill time depends on frame rate.
    while (Slider && Slider->Value() < k_ProgressCap) {
        Slider->SetValue(Slider->Value() + k_ProgressStep);
        co_await engine::NextFrame{};
    }
}

engine::Routine Loader::StopProgress() {
    // Freezes the bar where it stands; otherwise it would keep creeping up during the delay.
    StopRoutine(m_Progress);
    if (DelayToSwitchScene > 0) co_await engine::WaitSeconds{DelayToSwitchScene};
    if (Slider) Slider->SetValue(k_ProgressFull);
    m_IsSwitchAllowed = true;
}

void Loader::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "SceneName", SceneName);
    engine::Field(v, "Slider", Slider);
    engine::Field(v, "DelayToSwitchScene", DelayToSwitchScene);
    engine::Field(v, "m_IsInitStop", m_IsInitStop);
    engine::Field(v, "m_IsSwitchAllowed", m_IsSwitchAllowed);
}
