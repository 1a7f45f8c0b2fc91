#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/audio/RecordingOutput.h"

namespace {

using audio_test::MakeClip;
using audio_test::Record;

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : m_Out(Record(m_World)) {
        m_Source = m_World.CreateObject("Source")->AddComponent<engine::AudioSource>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_World.StepSeconds(1.0 / 60.0);
    }

    engine::World m_World;
    audio_test::RecordingOutput& m_Out;
    engine::AudioSource* m_Source = nullptr;
};

// Muting silences the voice without stopping it; unmuting is heard from where the clip got to.
TEST_F(AudioSourceTest, MuteKeepsPlayingAndUnmuteResumesWhereItGot) {
    m_Source->SetClip(MakeClip(m_World, "music", 2.0f));
    m_Source->SetVolume(0.5f);
    m_Source->Play();
    Frames(30);
    m_Source->SetMute(true);
    Frames(30);
    EXPECT_TRUE(m_Source->IsPlaying());
    EXPECT_NEAR(m_Source->Time(), 1.0f, 1e-3);
    ASSERT_EQ(m_Out.voices.size(), 1u);
    EXPECT_FLOAT_EQ(m_Out.voices[0].volume, 0.0f);
    EXPECT_FALSE(m_Out.voices[0].stopped);

    m_Source->SetMute(false);
    Frames(6);
    EXPECT_EQ(m_Out.voices.size(), 1u) << "unmuting must not restart the clip";
    EXPECT_FLOAT_EQ(m_Out.voices[0].volume, 0.5f);
    EXPECT_NEAR(m_Source->Time(), 1.1f, 1e-3);
}

// A clip ends by itself after its length; a looping one wraps and goes on.
TEST_F(AudioSourceTest, ClipEndsAfterItsLengthUnlessLooping) {
    m_Source->SetClip(MakeClip(m_World, "jingle", 0.5f));
    m_Source->Play();
    Frames(29);
    EXPECT_TRUE(m_Source->IsPlaying());
    Frames(2);
    EXPECT_FALSE(m_Source->IsPlaying());
    Frames(10);
    EXPECT_FALSE(m_Source->IsPlaying());

    m_Source->SetLoop(true);
    m_Source->Play();
    Frames(45);
    EXPECT_TRUE(m_Source->IsPlaying());
    EXPECT_NEAR(m_Source->Time(), 0.25f, 1e-3);
    EXPECT_TRUE(m_Out.voices.back().loop);
}

// One-shots overlap each other and the main clip, follow the mute, and end on their own.
TEST_F(AudioSourceTest, OneShotsOverlapFollowMuteAndEnd) {
    engine::AudioClip* tap = MakeClip(m_World, "tap", 0.1f);
    m_Source->SetMute(true);
    m_Source->PlayOneShot(*tap, 0.5f);
    m_Source->PlayOneShot(*tap, 1.0f);
    EXPECT_EQ(m_Source->OneShotsPlaying(), 2);
    EXPECT_FLOAT_EQ(m_Out.voices[0].volume, 0.0f);
    m_Source->SetMute(false);
    EXPECT_FLOAT_EQ(m_Out.voices[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(m_Out.voices[1].volume, 1.0f);
    EXPECT_FALSE(m_Source->IsPlaying()) << "one-shots are not the main clip";
    Frames(7);
    EXPECT_EQ(m_Source->OneShotsPlaying(), 0);
    Frames(3);
    EXPECT_EQ(m_Source->OneShotsPlaying(), 0);
}

// The application's pause holds the voices and the clock; switching the source off stops all.
TEST_F(AudioSourceTest, PauseHoldsTheClockAndSwitchingOffStops) {
    m_Source->SetClip(MakeClip(m_World, "music", 2.0f));
    m_Source->Play();
    m_Source->PlayOneShot(*MakeClip(m_World, "tap", 1.0f));
    Frames(6);
    m_World.NotifyPause(true);
    EXPECT_TRUE(m_Out.voices[0].paused);
    EXPECT_TRUE(m_Out.voices[1].paused);
    Frames(30);
    EXPECT_NEAR(m_Source->Time(), 0.1f, 1e-3);
    m_World.NotifyPause(false);
    EXPECT_FALSE(m_Out.voices[0].paused);
    Frames(6);
    EXPECT_NEAR(m_Source->Time(), 0.2f, 1e-3);

    m_Source->GetSceneObject()->SetActive(false);
    EXPECT_TRUE(m_Out.voices[0].stopped);
    EXPECT_TRUE(m_Out.voices[1].stopped);
    EXPECT_FALSE(m_Source->IsPlaying());
}

/// A sound device that opens, or says why it cannot.
class FakeDevice final : public engine::AudioDevice {
public:
    explicit FakeDevice(std::string fault) : m_Fault(std::move(fault)) {}
    std::unique_ptr<engine::AudioOutput> Open(std::string& why) override {
        if (m_Fault.empty()) return std::make_unique<audio_test::RecordingOutput>();
        why = m_Fault;
        return nullptr;
    }

private:
    std::string m_Fault;
};

// Without a device the world says so once, as information, and sources still keep time; a
// device that opens is used without a word.
TEST(AudioDevice, MissingDeviceGivesOneInfoLineAndSilentSources) {
    struct Case {
        const char* device;  // null: none in the services; "": one that opens
        bool opens;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, false, "Audio: no sound device (no window), sounds play silently"},
        {"the cable is out", false,
         "Audio: no sound device (the cable is out), sounds play silently"},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device ? c.device : "no device");
        std::unique_ptr<FakeDevice> device;
        engine::World world;
        if (c.device) {
            device = std::make_unique<FakeDevice>(c.device);
            world.Services().Set<engine::AudioDevice>(device.get());
        }
        auto sink = std::make_shared<engine::CaptureSink>();
        world.GetLog().AddSink(sink);
        auto* source = world.CreateObject("Source")->AddComponent<engine::AudioSource>();
        source->SetClip(MakeClip(world, "music", 1.0f));
        source->Play();
        source->SetMute(true);
        world.StepSeconds(0.5);
        world.StepSeconds(0.25);
        EXPECT_EQ(engine::AudioOf(world).HasDevice(), c.opens);
        if (c.line) {
            ASSERT_EQ(sink->Lines().size(), 1u);
            EXPECT_EQ(sink->Lines()[0].level, engine::LogLevel::Info);
            EXPECT_EQ(sink->Lines()[0].text, c.line);
        } else {
            EXPECT_TRUE(sink->Lines().empty());
        }
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_NEAR(source->Time(), 0.75f, 1e-3);
    }
}

// Clip lengths come from the WAV files; an unreadable file is one error and a clip of nothing.
TEST(AudioClipFile, LengthFromTheFileAndErrorForAMissingOne) {
    engine::World world;
    world.App().SetContentPath(DW_CONTENT_DIR);
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    engine::AudioClip tap;
    tap.File = "sounds/tap.wav";
    EXPECT_NEAR(tap.Length(), 0.06f, 1e-3);
    engine::AudioClip loop;
    loop.File = "sounds/music_loop.wav";
    EXPECT_NEAR(loop.Length(), 4.0f, 1e-3);

    engine::AudioClip missing;
    missing.File = "sounds/none.wav";
    EXPECT_EQ(missing.Length(), 0.0f);
    EXPECT_EQ(missing.Length(), 0.0f);
    EXPECT_EQ(sink->Count(engine::LogLevel::Error), 1);
    auto* source = world.CreateObject("Source")->AddComponent<engine::AudioSource>();
    source->PlayOneShot(missing);
    EXPECT_EQ(source->OneShotsPlaying(), 0);
}

}  // namespace
