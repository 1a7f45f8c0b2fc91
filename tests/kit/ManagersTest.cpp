#include "_ZantrelSDK_Slim/core/Managers.h"

#include <gtest/gtest.h>

#include <optional>

#include "_ZantrelSDK_Slim/core/TestingButtons.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PluginsVersion.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/kit/RecordingManager.h"

namespace kit_test {
namespace {

using engine::SceneObject;
using ZantrelSDKSlim::InteractionManager;
using ZantrelSDKSlim::Managers;

class ManagersTest : public KitFixture {
protected:
    void AddSettings(bool debug) {
        auto settings = std::make_unique<GameSettings>();
        settings->General.IsDebugEnabled = debug;
        m_World.AddAsset(std::move(settings));
    }
};

// With the debug switch off nothing of any level reaches the log once the hub has started;
// what was said before it started stays.
TEST_F(ManagersTest, DebugSwitchOffSilencesEveryLevelAfterTheHubStarts) {
    AddSettings(false);
    TestWorld::Place<Managers>(m_World.CreateObject("Managers"));
    TestWorld::Place<InstanceReader>(m_World.CreateObject("Input"));  // runs before the hub
    TestWorld::Place<TestingButtons>(m_World.CreateObject("Debug"))->SimulateNonFatal();
    Awaken();
    const std::vector<std::string> beforeHub = {
        "SimulateNonFatal()",
        "[Singleton] An instance of 'kit_test.RecordingManager' was created: "
        "[Singleton] kit_test.RecordingManager (SceneObject)"};
    EXPECT_EQ(Texts(*m_Sink), beforeHub);
    EXPECT_FALSE(m_World.GetLog().Enabled());

    EXPECT_EQ(PluginsVersion::Instance(), nullptr);  // would be an error
    RecordingManagerBase::SetQuitting(true);         // would be a warning
    m_World.Destroy(RecordingManager::Instance()->GetSceneObject());
    Frame();  // the test error thrown by the buttons
    EXPECT_EQ(RecordingManager::Instance(), nullptr);
    RecordingManagerBase::SetQuitting(false);
    EXPECT_NE(RecordingManager::Instance(), nullptr);  // would be an information line
    EXPECT_EQ(Texts(*m_Sink), beforeHub);
}

struct SwitchCase {
    std::optional<bool> isDebugEnabled;  // none: no settings asset
    bool logStartsOn;
    bool logOn;
};
const SwitchCase kSwitchCases[] = {
    {true, true, true},  {false, true, false},         {std::nullopt, true, true},
    {true, false, true}, {std::nullopt, false, false},
};

TEST_F(ManagersTest, LogFollowsTheSettingsAndStaysAsItIsWithoutThem) {
    for (const SwitchCase& c : kSwitchCases) {
        engine::World world;
        world.GetLog().SetEnabled(c.logStartsOn);
        if (c.isDebugEnabled) {
            auto settings = std::make_unique<GameSettings>();
            settings->General.IsDebugEnabled = *c.isDebugEnabled;
            world.AddAsset(std::move(settings));
        }
        TestWorld::Place<Managers>(world.CreateObject("Managers"));
        world.Awaken(ActiveObjects(world));
        EXPECT_EQ(world.GetLog().Enabled(), c.logOn)
            << "debug " << (c.isDebugEnabled ? (*c.isDebugEnabled ? "on" : "off") : "absent")
            << ", log started " << (c.logStartsOn ? "on" : "off");
    }
}

// A set reference is kept; otherwise the first active manager wins, on the hub's own object
// before its descendants; inactive objects and disabled components are passed over.
TEST_F(ManagersTest, ResetFillsOnlyNoneReferencesFromActiveManagers) {
    AddSettings(true);
    SceneObject* hubObject = m_World.CreateObject("Managers");
    auto* hub = TestWorld::Place<Managers>(hubObject);
    SceneObject* inactive = m_World.CreateObject("Inactive", hubObject->GetTransform());
    TestWorld::Place<InteractionManager>(inactive);
    inactive->SetActive(false);
    TestWorld::Place<InteractionManager>(
        m_World.CreateObject("Disabled", hubObject->GetTransform()))
        ->SetEnabled(false);
    Awaken();

    hub->Reset();
    EXPECT_FALSE(hub->InteractionManager);

    SceneObject* group = m_World.CreateObject("Group", hubObject->GetTransform());
    auto* deep =
        m_World.CreateObject("Deep", group->GetTransform())->AddComponent<InteractionManager>();
    hub->Reset();
    EXPECT_EQ(hub->InteractionManager.Get(), deep);

    auto* own = hubObject->AddComponent<InteractionManager>();
    hub->Reset();
    EXPECT_EQ(hub->InteractionManager.Get(), deep);  // already set
    hub->InteractionManager = nullptr;
    hub->Reset();
    EXPECT_EQ(hub->InteractionManager.Get(), own);

    auto* elsewhere = m_World.CreateObject("Elsewhere")->AddComponent<InteractionManager>();
    hub->InteractionManager = elsewhere;
    hub->Reset();
    EXPECT_EQ(hub->InteractionManager.Get(), elsewhere);
}

TEST_F(ManagersTest, ManagersResetOfTheSettingsRunsOnTheHub) {
    AddSettings(true);
    SceneObject* hubObject = m_World.CreateObject("Managers");
    auto* hub = TestWorld::Place<Managers>(hubObject);
    auto* child = TestWorld::Place<InteractionManager>(
        m_World.CreateObject("Interaction", hubObject->GetTransform()));
    Awaken();
    GameSettings::Instance()->WebTools.ManagersReset();
    EXPECT_EQ(hub->InteractionManager.Get(), child);
}

// The game-state machine is not on the hub: the level debug operations do nothing and say
// nothing beyond the buttons' own names.
TEST_F(ManagersTest, DebugButtonsLogTheirNameAndReloadTheScene) {
    m_Content.Scenes["Debug"] = [](engine::World& world) {
        TestWorld::Place<Managers>(world.CreateObject("Managers"));
        TestWorld::Place<TestingButtons>(world.CreateObject("Buttons"));
        world.Awaken(ActiveObjects(world));
    };
    AddSettings(true);
    ASSERT_TRUE(m_World.LoadSceneNow("Debug"));
    auto* buttons = m_World.FindObject("Buttons")->GetComponent<TestingButtons>();
    m_Sink->Clear();

    buttons->SimulateLevelFailed();
    buttons->SimulateLevelCompleted();
    Managers::Instance()->SimulateLevelFailed();
    EXPECT_EQ(Texts(*m_Sink),
              (std::vector<std::string>{"SimulateLevelFailed()", "SimulateLevelCompleted()"}));

    buttons->ReloadScene();
    EXPECT_EQ(m_Content.SceneLoads["Debug"], 1);
    Frame();
    EXPECT_EQ(m_Content.SceneLoads["Debug"], 2);
    EXPECT_EQ(m_Sink->Count("ReloadScene()"), 1);

    Managers::Instance()->ReloadScene();
    Frame();
    EXPECT_EQ(m_Content.SceneLoads["Debug"], 3);
}

// The first test error comes on the first frame after SimulateNonFatal, each later one after 60
// frames without one; stopping ends them, and starting again throws on the next frame.
TEST_F(ManagersTest, SimulatedNonFatalThrowsOnFirstFrameThenEvery61st) {
    auto* buttons = TestWorld::Place<TestingButtons>(m_World.CreateObject("Buttons"));
    Awaken();
    Frame();
    buttons->SimulateNonFatal();

    const std::string thrown =
        "TestingButtons.OnFrame on 'Buttons' threw: test exception please ignore";
    std::vector<int> throwingFrames;
    for (int frame = 1; frame <= 130; ++frame) {
        int before = m_Sink->Count(thrown);
        Frame();
        if (m_Sink->Count(thrown) > before) throwingFrames.push_back(frame);
    }
    EXPECT_EQ(throwingFrames, (std::vector<int>{1, 62, 123}));
    EXPECT_EQ(m_Sink->Count(engine::LogLevel::Error), 3);

    buttons->StopSimulateNonFatal();
    for (int frame = 0; frame < 70; ++frame)
        Frame();
    EXPECT_EQ(m_Sink->Count(thrown), 3);

    buttons->SimulateNonFatal();
    Frame();
    EXPECT_EQ(m_Sink->Count(thrown), 4);
    EXPECT_EQ(m_Sink->Count("SimulateNonFatal()"), 2);
}

}  // namespace
}  // namespace kit_test
