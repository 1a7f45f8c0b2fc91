#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "_ZantrelSDK_Slim/utils/Utils.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/RecordingOutput.h"
#include "tests/kit/storage/DeviceFixture.h"

namespace {

using audio_test::MakeClip;
using ZantrelSDKSlim::SoundManager;
using ZantrelSDKSlim::StorageManager;
using ZantrelSDKSlim::Utils;

// Utils' list is the process's: this case must run before any mute-all of this suite, so it
// stands first in the file.
TEST(UtilsAudio, UnmuteAllBeforeAnyMuteAllDoesNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device_test::TempDir dir;
    engine::ManualWallClock clock{device_test::At(2024, 3, 5)};
    device_test::Launch launch(dir.Path(), clock);
    auto* source = launch.World().CreateObject("S")->AddComponent<engine::AudioSource>();
    source->SetMute(true);
    const size_t lines = launch.Log().Lines().size();
    Utils::UnMuteAllAudioSources();
    EXPECT_TRUE(source->Mute());
    EXPECT_EQ(launch.Log().Lines().size(), lines);
}

class SoundManagerTest : public device_test::DeviceFixture {
protected:
    /// One app start: the store, three sources, then the sound manager over them.
    SoundManager* StartSound() {
        device_test::Launch& launch = Start();
        m_Out = &audio_test::Record(launch.World());
        launch.Add<StorageManager>("Storage");
        auto source = [&](const char* name) {
            return launch.World().CreateObject(name)->AddComponent<engine::AudioSource>();
        };
        m_Music = source("Music");
        m_Game = source("Game");
        m_Ui = source("UI");
        engine::SceneObject* object = launch.World().CreateObject("Sound");
        auto* sound = object->AttachComponent(std::make_unique<SoundManager>(), false);
        auto* manager = static_cast<SoundManager*>(sound);
        manager->MusicSource = m_Music;
        manager->SFXGameAudioSource = m_Game;
        manager->SFXUIAudioSource = m_Ui;
        launch.World().Awaken({object});
        return manager;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_Launch->World().StepSeconds(1.0 / 60.0);
    }

    audio_test::RecordingOutput* m_Out = nullptr;
    engine::AudioSource* m_Music = nullptr;
    engine::AudioSource* m_Game = nullptr;
    engine::AudioSource* m_Ui = nullptr;
};

// Only a stored 1 is muted; a toggle from any other number stores 1 and mutes the music source.
TEST_F(SoundManagerTest, StoredTwoReadsUnmutedAndToggleStoresOne) {
    Start().Prefs().SetInt("IsMusicMuted", 2);
    SoundManager* sound = StartSound();
    EXPECT_FALSE(sound->IsMusicMuted());
    EXPECT_FALSE(m_Music->Mute());

    sound->ToggleMusicMute();
    EXPECT_EQ(m_Launch->Prefs().GetInt("IsMusicMuted", -1), 1);
    EXPECT_TRUE(m_Music->Mute());
    EXPECT_FALSE(m_Game->Mute());
    sound->ToggleSFXMute();
    EXPECT_TRUE(m_Game->Mute());
    EXPECT_TRUE(m_Ui->Mute());
    sound->ToggleMusicMute();
    EXPECT_EQ(m_Launch->Prefs().GetInt("IsMusicMuted", -1), 0);
    EXPECT_FALSE(m_Music->Mute());
}

// The last run's mutes reach the sources at start-up, before the first frame.
TEST_F(SoundManagerTest, StoredMutesHoldFromTheStart) {
    StartSound()->SetSFXMute(true);
    StartSound();
    EXPECT_FALSE(m_Music->Mute());
    EXPECT_TRUE(m_Game->Mute());
    EXPECT_TRUE(m_Ui->Mute());
}

// A volume scale of 0 or less plays nothing; any positive scale plays once at that scale.
TEST_F(SoundManagerTest, PlaySfxNeedsAPositiveVolumeScale) {
    SoundManager* sound = StartSound();
    engine::AudioClip* tap = MakeClip(m_Launch->World(), "tap", 0.1f);
    struct Case {
        float scale;
        bool plays;
    };
    for (Case c : {Case{0.0f, false}, Case{-1.0f, false}, Case{0.01f, true}, Case{1.0f, true}}) {
        const size_t before = m_Out->voices.size();
        sound->PlaySFX(tap, c.scale);
        EXPECT_EQ(m_Out->voices.size(), before + (c.plays ? 1 : 0)) << "scale " << c.scale;
        if (c.plays) {
            EXPECT_FLOAT_EQ(m_Out->voices.back().volume, c.scale);
        }
    }
    EXPECT_EQ(m_Game->OneShotsPlaying(), 2);
    EXPECT_EQ(m_Ui->OneShotsPlaying(), 0);
}

// Music muted while playing runs on silently and is heard again from where it got to.
TEST_F(SoundManagerTest, MutedMusicRunsOnAndResumesInPlace) {
    SoundManager* sound = StartSound();
    sound->PlayMusic(MakeClip(m_Launch->World(), "loop", 4.0f));
    Frames(60);
    sound->SetMusicMute(true);
    Frames(60);
    EXPECT_TRUE(m_Music->IsPlaying());
    sound->SetMusicMute(false);
    EXPECT_EQ(m_Out->voices.size(), 1u);
    EXPECT_GT(m_Out->voices[0].volume, 0.0f);
    EXPECT_NEAR(m_Music->Time(), 2.0f, 1e-3);
}

// Mute-all silences what plays and unmute-all restores exactly that; sources muted by the
// settings stay muted, destroyed ones are skipped, and the list stays for a second unmute.
TEST_F(SoundManagerTest, MuteAllAndUnmuteAllRestoreOnlyWhatTheySilenced) {
    SoundManager* sound = StartSound();
    auto& log = m_Launch->Log();
    sound->SetSFXMute(true);
    m_Game->SetClip(MakeClip(m_Launch->World(), "long", 10.0f));
    m_Game->Play();
    sound->PlayMusic(MakeClip(m_Launch->World(), "loop", 10.0f));
    m_Ui->SetClip(MakeClip(m_Launch->World(), "ui", 10.0f));
    m_Ui->SetMute(false);
    m_Ui->Play();

    Utils::MuteAllAudioSources();
    EXPECT_TRUE(m_Music->Mute());
    EXPECT_TRUE(m_Ui->Mute());
    m_Launch->World().DestroyImmediate(m_Ui->GetSceneObject());
    Utils::UnMuteAllAudioSources();
    EXPECT_FALSE(m_Music->Mute());
    EXPECT_TRUE(m_Game->Mute()) << "muted by the setting before mute-all";
    m_Music->SetMute(true);
    Utils::UnMuteAllAudioSources();
    EXPECT_FALSE(m_Music->Mute());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(SoundManagerTest, MuteAllWithNothingPlayingWarnsOnUnmute) {
    StartSound();
    Utils::MuteAllAudioSources();
    Utils::UnMuteAllAudioSources();
    EXPECT_EQ(m_Launch->Log().Count(
                  "Utils-UnMuteAllAudioSources: was called but found 0 AudioSources, please "
                  "check if this behavior is correct."),
              1);
}

}  // namespace
