/*
 * Checks which calls a haptic manager passes on to the platform's haptics package, using a
 * recording package in place of a real one. Start builds a hub with a haptic manager beneath it,
 * and each request then shows up, or not, as a line of text in the package's call list. The tests
 * compare that list as a whole, so the order of calls counts as much as their content. The hub's
 * switch and the package's iOS answer, both set through Start, select the case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/sound/HapticManager.h"
#include "engine/core/SceneObject.h"
#include "engine/haptics/Haptics.h"
#include "tests/kit/KitTestSupport.h"

namespace {

using ZantrelSDKSlim::HapticManager;
using Kind = engine::HapticKind;
using Pattern = engine::HapticPattern;

class RecordingHaptics final : public engine::HapticsPackage {
public:
    bool ios = false;
    std::vector<std::string> calls;
    bool IsIOSDevice() const override { return ios; }
    void PrepareIOSGenerators() override { calls.push_back("prepare"); }
    void ReleaseIOSGenerators() override { calls.push_back("release"); }
    void Play(Kind kind, bool regular, bool legacy) override {
        // Flags that are off leave no trace: kind 4 with only `regular` set is recorded as "play 4
        // r".
        calls.push_back("play " + std::to_string(static_cast<int>(kind)) + (regular ? " r" : "") +
                        (legacy ? " l" : ""));
    }
    void PlayPattern(Pattern pattern) override {
        calls.push_back("pattern " + std::to_string(static_cast<int>(pattern)));
    }
};

class HapticManagerTest : public kit_test::KitFixture {
protected:
    /// A hub with the switch, the haptic manager under it, started.
    HapticManager* Start(bool enabled, bool ios) {
        package.ios = ios;
        m_World.Services().Set<engine::HapticsPackage>(&package);
        engine::SceneObject* hubObject = m_World.CreateObject("Managers");
        auto* hub = test_support::TestWorld::Place<ZantrelSDKSlim::Managers>(hubObject);
        hub->IsHapticEnabled = enabled;
        engine::SceneObject* object = m_World.CreateObject("Haptics", hubObject->GetTransform());
        auto* haptics = test_support::TestWorld::Place<HapticManager>(object);
        Awaken();
        // Reset fills the hub's reference to the manager from its children, so it has to run after
        // the manager is placed.
        hub->Reset();
        EXPECT_EQ(hub->HapticManager.Get(), haptics) << "the hub finds it";
        Frame();
        return haptics;
    }
    RecordingHaptics package;
};

TEST_F(HapticManagerTest, SwitchedOffNothingReachesThePackage) {
    for (bool ios : {false, true}) {
        HapticManager* h = Start(false, ios);
        h->Haptic(Kind::Success);
        h->Haptic(Kind::HeavyImpact, true, true);
        // Destroyed before the check, so that a release call on teardown would be caught too.
        m_World.DestroyImmediate(h->GetSceneObject());
        EXPECT_TRUE(package.calls.empty()) << (ios ? "iOS" : "desktop");
        // The hub goes as well, since the next pass builds its own in the same world.
        m_World.DestroyImmediate(
            m_World.FindObjectOfType<ZantrelSDKSlim::Managers>()->GetSceneObject());
    }
}

TEST_F(HapticManagerTest, DesktopPlaysPatternsOnlyAndTheDefaultFromSeven) {
    HapticManager* h = Start(true, false);
    h->Haptic(Kind::Warning, true, false);  // the general request is iOS only
    // Kinds up to 7 keep their number as the pattern; 12 falls back to 7, the default.
    for (int n : {0, 3, 6, 7, 12})
        h->Haptic(static_cast<Kind>(n));
    EXPECT_EQ(package.calls, (std::vector<std::string>{"pattern 0", "pattern 3", "pattern 6",
                                                       "pattern 7", "pattern 7"}));
    EXPECT_EQ(static_cast<int>(Pattern::Default), 7);
}

TEST_F(HapticManagerTest, IOSPreparesPlaysWithFlagsAndReleases) {
    HapticManager* h = Start(true, true);
    h->Haptic(Kind::LightImpact, true, false);
    h->Haptic(Kind::None, false, true);
    // The release is recorded on destruction, so this must precede the comparison.
    m_World.DestroyImmediate(h->GetSceneObject());
    EXPECT_EQ(package.calls,
              (std::vector<std::string>{"prepare", "play 4 r", "play 7 l", "release"}));
}

// Without a hub nothing plays and no hub is made for the request.
TEST_F(HapticManagerTest, NoHubNoHaptics) {
    // With the package registered, an empty list can only come from the absent hub.
    m_World.Services().Set<engine::HapticsPackage>(&package);
    auto* h = m_World.CreateObject("Haptics")->AddComponent<HapticManager>();
    h->Haptic(Kind::Success);
    EXPECT_TRUE(package.calls.empty());
    EXPECT_EQ(m_World.FindObjectOfType<ZantrelSDKSlim::Managers>(), nullptr);
}

}  // namespace
