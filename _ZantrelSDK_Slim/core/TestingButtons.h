#pragma once
// TestingButtons: a debug panel whose buttons reach the game through the hub. Each button
// operation first logs its own name, as "SimulateLevelFailed()".
//
// SimulateNonFatal() makes the per-frame hook throw a test error on the next frame and then
// after every 60 frames without one, until StopSimulateNonFatal(); the engine logs each error
// and goes on, which exercises crash reporting without stopping the game.

#include "engine/core/Component.h"

class TestingButtons : public engine::Component {
    DW_COMPONENT(TestingButtons, "TestingButtons")

public:
    void SimulateLevelFailed();
    void SimulateLevelCompleted();
    void ReloadScene();
    void SimulateNonFatal();
    void StopSimulateNonFatal();

    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    int m_UpdatesBeforeException = 0;
    bool m_IsSimulateNonFatalEnabled = false;
};
