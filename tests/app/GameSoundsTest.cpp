// The shipped game's sounds: the music loop from the start, taps, capsules and the win as the
// bot plays, and the welcome screen's mute toggles.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/ImageToggle.h"
#include "app/AutoPlay.h"
#include "app/LevelTally.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/screens/MuteToggleButton.h"
#include "tests/app/AppTestSupport.h"
#include "tests/engine/audio/RecordingOutput.h"

namespace {

class GameSoundsTest : public ::testing::Test {
protected:
    GameSoundsTest() : out(audio_test::Record(rig.host->World())) {}
    int Played(const std::string& file) const {
        return static_cast<int>(std::count_if(out.voices.begin(), out.voices.end(),
                                              [&](const auto& v) { return v.clip == file; }));
    }
    MuteToggleButton* Toggle(MuteToggleButton::eChannel channel) {
        for (auto* b : rig.host->World().FindObjectsOfType<MuteToggleButton>())
            if (b->m_Channel == channel) return b;
        return nullptr;
    }
    void Frames(int n, AutoPlay* bot = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (bot) bot->BeforeFrame();
            rig.host->Step(kFrame);
        }
    }

    const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60);
    app_test::HostRig rig;
    audio_test::RecordingOutput& out;
};

TEST_F(GameSoundsTest, MusicLoopsAndThePlaySoundsComeAtTheirMoments) {
    ASSERT_TRUE(rig.host->LoadScene("Game"));
    Frames(1);
    ASSERT_EQ(Played("sounds/music_loop.wav"), 1);
    EXPECT_TRUE(out.voices[0].loop);

    AutoPlay bot(*rig.host);
    LevelTally tally;
    for (int i = 0; i < 120 * 60 && tally.Won() == 0; ++i)
        Frames(1, &bot);
    ASSERT_EQ(tally.Won(), 1);
    // Only taps that swap the pivot sound; the bot also taps while the pair is still settling.
    EXPECT_GE(Played("sounds/tap.wav"), 2);
    EXPECT_LT(Played("sounds/tap.wav"), bot.Taps());
    EXPECT_EQ(Played("sounds/capsule.wav"), 5) << "the first course has five capsules";
    EXPECT_EQ(Played("sounds/win.wav"), 1);
    EXPECT_EQ(Played("sounds/fail.wav"), 0);
    EXPECT_EQ(Played("sounds/music_loop.wav"), 1) << "the music is not restarted by a level";
}

// A fever run starts its sound once, on the frame its banner comes up, and not again through the
// five seconds of the run, the narrowing after it or the rest of the level; the other sounds of
// the level all still come.
TEST_F(GameSoundsTest, AFeverRunStartsItsSoundOnce) {
    rig.host->Prefs().SetInt("HighScoreLevel", 4);  // "First Gift": twelve capsules, a spawner
    ASSERT_TRUE(rig.host->LoadScene("Game"));
    engine::SceneObject* feverBanner = nullptr;
    for (auto* text : rig.host->World().FindObjectsOfType<engine::Text>(true))
        if (text->GetSceneObject()->Name() == "FeverText") feverBanner = text->GetSceneObject();
    ASSERT_NE(feverBanner, nullptr);
    AutoPlay bot(*rig.host);
    LevelTally tally;
    int runs = 0, runFrames = 0, feverAtBanner = -1;
    bool banner = false;
    for (int i = 0; i < 120 * 60 && tally.Ended() == 0; ++i) {
        Frames(1, &bot);
        const bool shown = feverBanner->ActiveSelf();
        if (shown && !banner) {
            ++runs;
            feverAtBanner = Played("sounds/fever.wav");
        }
        if (shown) ++runFrames;
        banner = shown;
    }
    ASSERT_EQ(tally.Won(), 1);
    ASSERT_EQ(runs, 1);
    EXPECT_GE(runFrames, 290) << "the run lasts its five seconds";
    EXPECT_EQ(feverAtBanner, 1) << "the sound starts with the run";
    EXPECT_EQ(Played("sounds/fever.wav"), 1);
    EXPECT_EQ(Played("sounds/capsule.wav"), 12);
    EXPECT_EQ(Played("sounds/win.wav"), 1);
}

// A toggle stores the mute, silences its channel and shows the switch; the other stays as it was.
TEST_F(GameSoundsTest, WelcomeToggleMutesMusicAndShowsIt) {
    ASSERT_TRUE(rig.host->LoadScene("Game"));
    Frames(240);  // the welcome screen opens after the splash
    MuteToggleButton* music = Toggle(MuteToggleButton::eChannel::Music);
    MuteToggleButton* sound = Toggle(MuteToggleButton::eChannel::SFX);
    ASSERT_TRUE(music && sound);
    auto* game = rig.host->World().FindObjectOfType<ZantrelSDKSlim::GameManager>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(music->IsActiveAndEnabled());
    EXPECT_TRUE(music->m_Toggle->OnImage->GetSceneObject()->ActiveSelf());

    // A real tap on the button: it is over the tap-to-start area and must not start the level.
    engine::Rect r = music->GetSceneObject()->GetComponent<engine::UiRect>()->ScreenRect();
    rig.host->Input().Tap({r.x + r.width / 2, r.y + r.height / 2});
    Frames(2);
    EXPECT_TRUE(game->m_IsFirstStart) << "the tap started the level";
    EXPECT_EQ(rig.host->Prefs().GetInt("IsMusicMuted", -1), 1);
    EXPECT_FLOAT_EQ(out.voices[0].volume, 0.0f) << "the music runs on silently";
    EXPECT_FALSE(out.voices[0].stopped);
    EXPECT_FALSE(music->m_Toggle->OnImage->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(music->m_Toggle->OffImage->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(sound->m_Toggle->OnImage->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(Played("sounds/ui_click.wav"), 1);
}

// What the game plays is decided by its sources alone: an output that gives no voices (a run
// without a window, or without a device) is asked for the same sounds, at the same frames, as
// one that numbers them.
TEST(GameSoundDecisions, TheSameWhateverTheOutputAnswers) {
    struct Played {
        int frame;
        std::string clip;
        float volume;
        bool loop;
        bool operator==(const Played&) const = default;
    };
    auto run = [](bool numbered) {
        app_test::HostRig rig;
        audio_test::RecordingOutput& out = audio_test::Record(rig.host->World());
        out.numbered = numbered;
        std::vector<Played> played;
        EXPECT_TRUE(rig.host->LoadScene("Game"));
        AutoPlay bot(*rig.host);
        LevelTally tally;
        for (int frame = 0; frame < 120 * 60 && tally.Won() == 0; ++frame) {
            bot.BeforeFrame();
            rig.host->Step(engine::TicksFromSeconds(1.0 / 60));
            for (size_t i = played.size(); i < out.voices.size(); ++i) {
                const audio_test::Voice& v = out.voices[i];
                played.push_back({frame, v.clip, v.startVolume, v.loop});
            }
        }
        EXPECT_EQ(tally.Won(), 1);
        return played;
    };
    const std::vector<Played> numbered = run(true);
    const std::vector<Played> silent = run(false);
    ASSERT_GT(numbered.size(), 8u) << "music, taps, capsules and the win";
    ASSERT_EQ(silent.size(), numbered.size());
    for (size_t i = 0; i < numbered.size(); ++i) {
        SCOPED_TRACE(numbered[i].clip + " at frame " + std::to_string(numbered[i].frame));
        EXPECT_TRUE(silent[i] == numbered[i]);
    }
}

}  // namespace
