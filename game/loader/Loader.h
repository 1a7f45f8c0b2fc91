#pragma once
// Loader: the loading scene's component. It loads `SceneName` in the background while `Slider`
// fills, holds the new scene back until the bar is complete and `DelayToSwitchScene` has passed,
// then lets the engine switch to it (engine/core/World.h, SceneLoadOperation).
//
// Three routines, started when the component is created, LoadScene then Progress:
// - LoadScene: starts the background load with activation held. Each frame until the load is
//   done: once the load reports k_ProgressCap (loaded, waiting), starts StopProgress the first
//   time; then, once m_IsSwitchAllowed is set, allows the activation.
// - Progress: adds k_ProgressStep to the bar each frame while it is below k_ProgressCap. The bar
//   rises at that rate whatever the real load does.
// - StopProgress: stops Progress, waits DelayToSwitchScene seconds (none when it is 0 or less),
//   sets the bar to 1 and m_IsSwitchAllowed. While it waits, FillDuringHold moves the bar on
//   from where the load left it towards 1 in step with the wait, so that a player reads the hold
//   as the rest of the loading instead of a bar stuck near its start.
// So a scene that loads at once still shows the bar for DelayToSwitchScene, filling as the time
// passes, and with a delay of 0 the new scene runs from the frame after the one in which the
// load reached k_ProgressCap. The loader goes with its scene when the new one replaces it.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Controls.h"

namespace engine {
class SceneLoadOperation;
}

class Loader : public engine::Component {
    DW_COMPONENT(Loader, "Loader")

public:
    /// Both the load's "loaded, waiting" threshold and the bar's cap.
    static constexpr float k_ProgressCap = 0.9f;
    static constexpr float k_ProgressStep = 0.01f;
    static constexpr float k_ProgressFull = 1.0f;

    std::string SceneName;
    engine::Ref<engine::Slider> Slider;
    float DelayToSwitchScene = 0;

    bool IsInitStop() const { return m_IsInitStop; }
    bool IsSwitchAllowed() const { return m_IsSwitchAllowed; }
    /// The background load, once started.
    const engine::SceneLoadOperation* Operation() const { return m_Load.get(); }

    void OnCreated() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Routine LoadScene();
    engine::Routine Progress();
    engine::Routine StopProgress();
    /// Each frame of the hold: the bar at its share of the way from `from` to full.
    engine::Routine FillDuringHold(float from);

    bool m_IsInitStop = false;
    bool m_IsSwitchAllowed = false;
    std::shared_ptr<engine::SceneLoadOperation> m_Load;
    engine::RoutineId m_Progress = 0;
};
