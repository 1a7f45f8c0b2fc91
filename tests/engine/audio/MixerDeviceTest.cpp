/*
 * Registers a real mixer device as a world service, plays a clip through an audio source, and
 * checks the log and the source's state when the device yields no output.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerOutput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/audio/RecordingOutput.h"

namespace {

// The window's sound device with SDL's dummy driver: one info line, and sources keep time.
TEST(MixerDevice, DummyDriverGivesOneInfoLineAndSilentSources) {
    // Must be set before the source plays; the last argument replaces a value already in the
    // environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::MixerDevice device;
    engine::World world;
    world.Services().Set<engine::AudioDevice>(&device);
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    auto* source = world.CreateObject("Source")->AddComponent<engine::AudioSource>();
    source->SetClip(audio_test::MakeClip(world, "music", 1.0f));
    source->Play();
    world.StepSeconds(0.5);
    EXPECT_FALSE(engine::AudioOf(world).HasDevice());
    ASSERT_EQ(sink->Lines().size(), 1u);
    EXPECT_EQ(sink->Lines()[0].text,
              "Audio: no sound device (SDL_AUDIODRIVER=dummy), sounds play silently");
    // The clip lasts 1 s and only 0.5 s have passed, so it has not ended yet.
    EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
