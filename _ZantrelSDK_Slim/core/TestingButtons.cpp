/*
 * Passes level simulation on to the hub, while a scene reload goes straight to the world and needs
 * no hub. The test exception takes two steps: a button sets a flag and a counter, and OnFrame
 * throws by them while the flag is on.
 */
#include "_ZantrelSDK_Slim/core/TestingButtons.h"

#include <stdexcept>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "engine/core/World.h"

using ZantrelSDKSlim::Managers;

void TestingButtons::SimulateLevelFailed() {
    GetWorld().GetLog().Info("SimulateLevelFailed()");
    if (Managers* hub = Managers::Instance()) hub->SimulateLevelFailed();
}

void TestingButtons::SimulateLevelCompleted() {
    GetWorld().GetLog().Info("SimulateLevelCompleted()");
    if (Managers* hub = Managers::Instance()) hub->SimulateLevelCompleted();
}

void TestingButtons::ReloadScene() {
    GetWorld().GetLog().Info("ReloadScene()");
    engine::World& world = GetWorld();
    world.LoadScene(world.ActiveScene().Name());
}

void TestingButtons::SimulateNonFatal() {
    GetWorld().GetLog().Info("SimulateNonFatal()");
    // Zero makes the next OnFrame throw at once, whatever count an earlier stop left behind.
    m_UpdatesBeforeException = 0;
    m_IsSimulateNonFatalEnabled = true;
}

void TestingButtons::StopSimulateNonFatal() {
    m_IsSimulateNonFatalEnabled = false;
}

void TestingButtons::OnFrame() {
    if (!m_IsSimulateNonFatalEnabled) return;
    if (m_UpdatesBeforeException < 1) {
        // Set before the throw, which leaves the function. Starting from 0, frames 1, 62 and 123
        // throw, with 60 counting frames between them.
        m_UpdatesBeforeException = 60;
        throw std::runtime_error("test exception please ignore");
    }
    --m_UpdatesBeforeException;
}

void TestingButtons::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_UpdatesBeforeException", m_UpdatesBeforeException);
    engine::Field(v, "m_IsSimulateNonFatalEnabled", m_IsSimulateNonFatalEnabled);
}
