/*
 * Holds a loaded scene back until the bar has had its time, through routines that hand over by two
 * flags. LoadScene polls the load and starts StopProgress once; StopProgress takes the slider over
 * from Progress and, after its wait, sets the flag that LoadScene polls for.
 */
#include "game/loader/Loader.h"

#include <algorithm>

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
    while (Slider && Slider->Value() < k_ProgressCap) {
        Slider->SetValue(Slider->Value() + k_ProgressStep);
        co_await engine::NextFrame{};
    }
}

engine::Routine Loader::StopProgress() {
    // Progress stops first, or it and FillDuringHold would both write the slider.
    StopRoutine(m_Progress);
    if (DelayToSwitchScene > 0) {
        // The wait keeps the timing; the fill only shows it.
        const engine::RoutineId fill = StartRoutine(FillDuringHold(Slider ? Slider->Value() : 0));
        co_await engine::WaitSeconds{DelayToSwitchScene};
        StopRoutine(fill);
    }
    if (Slider) Slider->SetValue(k_ProgressFull);
    m_IsSwitchAllowed = true;
}

// Runs as long as the slider exists, until StopProgress stops it. It is started only for a delay
// above 0, so hold is not 0 in the division. From 0.3 with a 2 s delay, the bar after 1 s is at
// 0.3 + 0.7 x 0.5 = 0.65.
engine::Routine Loader::FillDuringHold(float from) {
    const engine::Ticks start = GetWorld().GetTime().TimeTicks();
    const double hold = DelayToSwitchScene;
    while (Slider) {
        co_await engine::NextFrame{};
        const double held = engine::SecondsFromTicks(GetWorld().GetTime().TimeTicks() - start);
        const float share = static_cast<float>(std::min(1.0, held / hold));
        Slider->SetValue(from + (k_ProgressFull - from) * share);
    }
}

void Loader::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "SceneName", SceneName);
    engine::Field(v, "Slider", Slider);
    engine::Field(v, "DelayToSwitchScene", DelayToSwitchScene);
    // If this is stored as true, StopProgress is not started and the switch depends on the stored
    // m_IsSwitchAllowed.
    engine::Field(v, "m_IsInitStop", m_IsInitStop);
    engine::Field(v, "m_IsSwitchAllowed", m_IsSwitchAllowed);
}
