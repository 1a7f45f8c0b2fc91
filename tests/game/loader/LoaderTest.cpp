// The loading scene's Loader against a target scene that loads at once, one that loads slowly,
// and a switch without delay; the bar, the wait and the frame of the switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiTypes.h"
#include "game/loader/Loader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr double kFrame = 1.0 / 60;

/// Marks the target scene: the frame in which it started.
class Arrival : public engine::Component {
    DW_COMPONENT(Arrival, "Test.Arrival")

public:
    int64_t startedFrame = -1;
    void OnStarted() override { startedFrame = GetWorld().GetTime().FrameCount(); }
};

/// The scene loader, with the reading of a scene held until the test lets it go.
class GatedContent final : public engine::ContentLoader {
public:
    explicit GatedContent(engine::SceneLoader& inner) : m_Inner(inner) {}
    ~GatedContent() override { Open(); }
    void Open() {
        if (!m_Opened) m_Gate.set_value();
        m_Opened = true;
    }
    bool LoadScene(engine::World& w, const std::string& name) override {
        return m_Inner.LoadScene(w, name);
    }
    std::vector<engine::Asset*> LoadResourcesOfType(engine::World& w,
                                                    std::string_view type) override {
        return m_Inner.LoadResourcesOfType(w, type);
    }
    std::shared_ptr<engine::PreparedScene> PrepareScene(const std::string& name,
                                                        std::string& error) override {
        m_Opens.wait();
        return m_Inner.PrepareScene(name, error);
    }
    bool BuildScene(engine::World& w, const std::string& name,
                    const engine::PreparedScene& ready) override {
        return m_Inner.BuildScene(w, name, ready);
    }

private:
    engine::SceneLoader& m_Inner;
    std::promise<void> m_Gate;
    std::shared_future<void> m_Opens = m_Gate.get_future().share();
    bool m_Opened = false;
};

std::string LoadingScene(float delay) {
    return R"({"objects": [{"name": "Loading", "components": [
        {"type": "Slider", "fields": {"m_MinValue": 0, "m_MaxValue": 1}},
        {"type": "Loader", "fields": {"SceneName": "Target", "Slider": {"ref": "self"},
                                      "DelayToSwitchScene": )" +
           std::to_string(delay) + R"(}}], "id": "self"}]})";
}

class LoaderTest : public ::testing::Test {
protected:
    LoaderTest() {
        engine::RegisterUiTypes(m_World.Types());
        m_World.Types().RegisterComponent<Loader>();
        m_World.Types().RegisterComponent<Arrival>();
        WriteFile(
            "scenes/Target.json",
            R"({"objects": [{"name": "Arrived", "components": [{"type": "Test.Arrival"}]}]})");
    }
    ~LoaderTest() override {
        // A load still held (a failed test) is let go and finished before its loaders go.
        m_Gated.Open();
        m_World.SetWaitForDeliveries(true);
        m_World.StepSeconds(kFrame);
    }

    void WriteFile(const std::string& rel, const std::string& text) { m_Content.Write(rel, text); }
    void Start(float delay) {
        WriteFile("scenes/Loading.json", LoadingScene(delay));
        ASSERT_TRUE(m_World.LoadSceneNow("Loading"));
        m_Loader = m_World.FindObjectOfType<Loader>();
        ASSERT_NE(m_Loader, nullptr);
        m_Slider = m_World.FindObjectOfType<engine::Slider>();
    }
    /// Steps one frame; true while the loading scene is still the active one.
    bool Step() {
        m_World.StepSeconds(kFrame);
        return m_World.ActiveScene().Name() == "Loading";
    }
    Arrival* Arrived() { return m_World.FindObjectOfType<Arrival>(); }

    test_support::TempDir m_Content{"dw-loader"};
    test_support::TestWorld rig{{.contentDir = m_Content.Path()}};
    engine::World& m_World = rig.world;
    std::shared_ptr<engine::CaptureSink>& m_Log = rig.log;
    engine::SceneLoader& m_Scenes = rig.Loader();
    GatedContent m_Gated{m_Scenes};
    Loader* m_Loader = nullptr;
    engine::Slider* m_Slider = nullptr;
};

// A scene that is ready at once: the bar stops low, then fills in step with the whole delay and
// is full when the wait ends; StopProgress runs once however long the load sits at 0.9.
TEST_F(LoaderTest, AFastLoadFillsTheBarThroughTheDelay) {
    m_World.SetWaitForDeliveries(true);
    Start(0.5f);
    int frames = 0;
    int firstAtCap = -1;
    float barAtCap = -1;
    std::vector<float> held;  // the bar in each frame of the wait
    while (Step()) {
        ++frames;
        ASSERT_LT(frames, 200) << "never switched";
        if (m_Loader->IsInitStop() && firstAtCap < 0) {
            firstAtCap = frames;
            barAtCap = m_Slider->Value();
        }
        // The loader's LoadScene, one StopProgress and its fill, never a second one.
        if (m_Loader->IsInitStop()) {
            EXPECT_LE(m_World.RunningRoutineCount(), 3u);
        }
        if (m_Loader->IsSwitchAllowed()) {
            EXPECT_FLOAT_EQ(m_Slider->Value(), 1.0f);
        } else if (m_Loader->IsInitStop()) {
            held.push_back(m_Slider->Value());
        }
    }
    // Ready at the end of frame 1; the loader sees it in frame 2, so the bar rose twice.
    EXPECT_EQ(firstAtCap, 2);
    EXPECT_NEAR(barAtCap, 0.02f, 1e-4f);
    // 0.5 s of frames after the first look at 0.9, then the frame that allows the switch.
    const int waitFrames = frames - firstAtCap;
    EXPECT_GE(waitFrames * kFrame, 0.5 - 1e-6);
    EXPECT_LE(waitFrames, 32);
    // Through the wait the bar rises every frame, half way at half time, nearly full at its end.
    ASSERT_GE(held.size(), 29u);
    for (size_t i = 1; i < held.size(); ++i)
        EXPECT_GT(held[i], held[i - 1]) << "frame " << i << " of the wait";
    EXPECT_NEAR(held[held.size() / 2], 0.51f, 0.04f);
    EXPECT_GT(held.back(), 0.94f);
    ASSERT_NE(Arrived(), nullptr);
    EXPECT_EQ(m_World.FindObjectOfType<Loader>(true), nullptr) << "the loader goes with its scene";
    EXPECT_TRUE(m_Log->Lines().empty());
}

// A slow load: the loading scene's frames go on while the file is held; the bar rises 0.01 per
// frame and stops at 0.9; nothing switches until the scene is ready and the delay has passed.
TEST_F(LoaderTest, ASlowLoadFillsTheBarToTheCapAndWaits) {
    m_World.SetContentLoader(&m_Gated);
    Start(0.25f);
    for (int frame = 1; frame <= 150; ++frame) {
        ASSERT_TRUE(Step()) << "switched while the scene was held, frame " << frame;
        EXPECT_NEAR(m_Slider->Value(), std::min(0.01f * float(frame + 1), 0.9f), 0.011f)
            << "frame " << frame;
        EXPECT_FALSE(m_Loader->IsInitStop());
    }
    EXPECT_GE(m_Slider->Value(), 0.9f - 1e-4f);
    EXPECT_LT(m_Loader->Operation()->Progress(), 0.9f);

    // Let the read finish, and have the next frame wait for it rather than race it.
    m_Gated.Open();
    m_World.SetWaitForDeliveries(true);
    int frames = 0;
    while (Step()) {
        ASSERT_LT(++frames, 400) << "never switched";
        EXPECT_EQ(m_Loader->IsInitStop(), frames >= 2) << "frame " << frames;
    }
    // Ready at the end of the first frame, seen in the second, then the delay.
    EXPECT_GE((frames - 2) * kFrame, 0.25 - 1e-6);
    EXPECT_LE(frames, 2 + 16);
    ASSERT_NE(Arrived(), nullptr);
}

// No delay: the frame in which the loader sees 0.9 allows the switch, and the target scene runs
// from the next frame on.
TEST_F(LoaderTest, WithoutDelayTheSwitchFollowsTheFrameThatSawTheCap) {
    m_World.SetWaitForDeliveries(true);
    Start(0.0f);
    int64_t sawCap = -1;
    while (Step()) {
        ASSERT_LT(m_World.GetTime().FrameCount(), 100);
    }
    // The frame that switched is the one in which the loader first saw the cap.
    sawCap = m_World.GetTime().FrameCount();
    EXPECT_EQ(sawCap, 2);
    ASSERT_NE(Arrived(), nullptr);
    EXPECT_EQ(Arrived()->startedFrame, -1);
    m_World.StepSeconds(kFrame);
    EXPECT_EQ(Arrived()->startedFrame, sawCap + 1);
}

// A target that cannot be read: one error line, the loading scene stays, and the world reports
// the failed load.
TEST_F(LoaderTest, AMissingTargetLogsAndStaysOnTheLoadingScene) {
    m_World.SetWaitForDeliveries(true);
    WriteFile("scenes/Loading.json", LoadingScene(0));
    std::filesystem::remove(m_Content.Path() / "scenes/Target.json");
    ASSERT_TRUE(m_World.LoadSceneNow("Loading"));
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(Step());
    ASSERT_EQ(m_Log->Lines().size(), 1u);
    EXPECT_NE(m_Log->Lines()[0].text.find("scenes/Target.json"), std::string::npos);
    EXPECT_EQ(m_Log->Lines()[0].level, engine::LogLevel::Error);
    // The world tells whoever runs it, once.
    EXPECT_EQ(m_World.TakeFailedSceneLoads(), std::vector<std::string>{"Target"});
    EXPECT_TRUE(m_World.TakeFailedSceneLoads().empty());
}

}  // namespace
