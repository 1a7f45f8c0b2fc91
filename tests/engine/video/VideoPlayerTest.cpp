// When a player opens its file: at once for Prepare(), at the next frame for Play(), never for
// a player switched off before that frame; the pictures come at the same moments either way. A
// player that takes no pictures reads only frame times, and plays exactly as one that decodes.

#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"

namespace {

struct PlayerRig {
    explicit PlayerRig(bool pictures = true) {
        if (pictures) world.Services().Set<engine::VideoPictures>(&decoded);
        world.App().SetContentPath(DW_CONTENT_DIR);
        world.GetLog().AddSink(log);
        auto asset = std::make_unique<engine::VideoClip>();
        asset->File = "videos/promo_sky.mp4";
        clip = static_cast<engine::VideoClip*>(world.AddAsset(std::move(asset)));
        engine::SceneObject* object = world.CreateObject("Video");
        image = object->AddComponent<engine::Image>();
        player = object->AddComponent<engine::VideoPlayer>();
        player->SetTargetImage(image);
    }
    void Frame(double seconds = 1.0 / 60.0) { world.StepSeconds(seconds); }
    uint64_t Shown() const { return image->Pixels() ? image->Pixels()->version : 0; }

    engine::DecodedPictures decoded;
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    engine::VideoClip* clip = nullptr;
    engine::Image* image = nullptr;
    engine::VideoPlayer* player = nullptr;
};

TEST(VideoPlayer, PlayOpensAtTheNextFrameWithThePicturesOfAnOpenedPlayer) {
    PlayerRig prepared, played;
    prepared.player->SetClip(prepared.clip);
    prepared.player->Prepare();
    ASSERT_TRUE(prepared.player->IsPrepared());
    prepared.player->Play();
    played.player->SetClip(played.clip);
    played.player->Play();
    EXPECT_TRUE(played.player->IsPlaying());
    EXPECT_FALSE(played.player->IsPrepared()) << "nothing is read before the frame";
    EXPECT_EQ(played.player->FramesDecoded(), 0);
    for (int frame = 1; frame <= 90; ++frame) {
        prepared.Frame();
        played.Frame();
        SCOPED_TRACE(frame);
        ASSERT_TRUE(played.player->IsPrepared());
        EXPECT_EQ(played.player->FramesDecoded(), prepared.player->FramesDecoded());
        EXPECT_EQ(played.Shown(), prepared.Shown());
        EXPECT_DOUBLE_EQ(played.player->Time(), prepared.player->Time());
    }
    EXPECT_GT(played.player->FramesDecoded(), 20);
    EXPECT_TRUE(played.player->IsPlaying());
    EXPECT_EQ(played.log->Lines().size(), 0u);
}

// The decoder's libraries loaded ahead (asked for twice, as a window may) serve the player that
// opens next, which shows the same pictures at the same frames as one whose open loaded them.
TEST(VideoPlayer, DecoderLoadedAheadPlaysAsOneLoadedByItsOpen) {
    PlayerRig ahead, inline_;
    ahead.decoded.LoadAhead();
    ahead.decoded.LoadAhead();
    for (PlayerRig* rig : {&ahead, &inline_}) {
        rig->player->SetClip(rig->clip);
        rig->player->Play();
    }
    for (int frame = 1; frame <= 30; ++frame) {
        ahead.Frame();
        inline_.Frame();
        SCOPED_TRACE(frame);
        ASSERT_TRUE(ahead.player->IsPrepared());
        EXPECT_EQ(ahead.player->FramesDecoded(), inline_.player->FramesDecoded());
        EXPECT_EQ(ahead.Shown(), inline_.Shown());
    }
    ASSERT_NE(ahead.image->Pixels(), nullptr);
    EXPECT_EQ(ahead.image->Pixels()->rgba, inline_.image->Pixels()->rgba);
    EXPECT_EQ(ahead.log->Lines().size(), 0u);
}

// A player that is played and switched off, or given another source, before its next frame
// never reads the file it was playing.
TEST(VideoPlayer, SwitchedOffBeforeItsFrameItNeverOpens) {
    for (const char* how : {"deactivated", "stopped", "given no source"}) {
        SCOPED_TRACE(how);
        PlayerRig rig;
        rig.player->SetClip(rig.clip);
        rig.player->Play();
        const std::string h = how;
        if (h == "deactivated") rig.player->GetSceneObject()->SetActive(false);
        if (h == "stopped") rig.player->Stop();
        if (h == "given no source") rig.player->SetClip(nullptr);
        for (int i = 0; i < 10; ++i)
            rig.Frame();
        EXPECT_FALSE(rig.player->IsPrepared());
        EXPECT_FALSE(rig.player->IsPlaying());
        EXPECT_EQ(rig.player->FramesDecoded(), 0);
        EXPECT_EQ(rig.Shown(), 0u);
    }
}

// Without pictures the player is prepared, plays, loops or stops, and counts its frames at the
// same frames as one that decodes, whatever the frame lengths; its image is left alone.
TEST(VideoPlayer, WithoutPicturesItPlaysAsADecodingPlayerDoes) {
    for (const bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        PlayerRig decoding(true), timing(false);
        for (PlayerRig* rig : {&decoding, &timing}) {
            rig->player->SetClip(rig->clip);
            rig->player->SetIsLooping(looping);
            rig->player->Play();
        }
        for (int frame = 1; frame <= 500; ++frame) {
            // Mostly steady frames, now and then a long one that skips several video frames.
            const double seconds = frame % 37 == 0 ? 0.35 : frame % 5 == 0 ? 1.0 / 30 : 1.0 / 60;
            decoding.Frame(seconds);
            timing.Frame(seconds);
            SCOPED_TRACE(frame);
            ASSERT_EQ(timing.player->IsPrepared(), decoding.player->IsPrepared())
                << (timing.log->Lines().empty() ? "" : timing.log->Lines()[0].text);
            ASSERT_EQ(timing.player->IsPlaying(), decoding.player->IsPlaying());
            ASSERT_EQ(timing.player->FramesDecoded(), decoding.player->FramesDecoded());
            ASSERT_EQ(timing.player->Time(), decoding.player->Time());
        }
        EXPECT_GT(decoding.player->FramesDecoded(), 45) << "past the end of the clip";
        EXPECT_EQ(decoding.player->IsPlaying(), looping);
        EXPECT_GT(decoding.Shown(), 0u);
        EXPECT_EQ(timing.image->Pixels(), nullptr);
        EXPECT_EQ(timing.log->Lines().size(), 0u);
    }
}

// A source that cannot be opened is one error at the frame that tries, and the player stops.
TEST(VideoPlayer, AMissingFileIsOneErrorAndStops) {
    for (const bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "decoding" : "times only");
        PlayerRig rig(pictures);
        rig.clip->File = "videos/none.mp4";
        rig.player->SetClip(rig.clip);
        rig.player->Play();
        EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 0);
        for (int i = 0; i < 5; ++i)
            rig.Frame();
        EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 1);
        EXPECT_FALSE(rig.player->IsPlaying());
        EXPECT_FALSE(rig.player->IsPrepared());
    }
}

}  // namespace
