#pragma once
// AudioSource: a component that plays clips: one main clip (Play, optionally looping) and any
// number of overlapping one-shots (PlayOneShot).
//
// Rules:
// - The source keeps its own clock on the frame loop's unscaled time: IsPlaying() and Time()
//   are the same with a sound device and without one, and in a headless run.
// - Mute silences the source without stopping it: a muted clip goes on playing and is heard
//   again, from where it got to, when the mute is cleared. One-shots follow the mute too.
// - The application's pause pauses the source's sounds and its clock; resuming goes on.
// - A source switched off or destroyed stops everything it plays.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioClip;
class AudioOutput;

class AudioSource : public Component {
    DW_COMPONENT(AudioSource, "AudioSource")

public:
    Ref<AudioClip> Clip() const { return m_Clip; }
    void SetClip(Ref<AudioClip> clip) { m_Clip = clip; }
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool Mute() const { return m_Mute; }
    void SetMute(bool mute);
    bool PlayOnAwake() const { return m_PlayOnAwake; }

    /// Starts the clip from its beginning (restarting it when it plays); nothing without a clip.
    void Play();
    /// The main clip plays (muted or not).
    bool IsPlaying() const { return m_Playing; }
    /// Seconds into the main clip.
    float Time() const { return m_Time; }
    /// Plays `clip` once over whatever plays, at Volume() x `volumeScale`.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    /// One-shots still sounding.
    int OneShotsPlaying() const { return static_cast<int>(m_OneShots.size()); }

    void OnEnabled() override;
    void OnFrame() override;
    void OnDisabled() override;
    void OnApplicationPause(bool paused) override;

    void Visit(FieldVisitor& v) override;

private:
    struct OneShot {
        int voice;
        float volumeScale;
        float left;
    };
    AudioOutput& Output() const;
    float Audible(float scale) const { return m_Mute ? 0.0f : m_Volume * scale; }
    void StopAll();

    Ref<AudioClip> m_Clip;
    float m_Volume = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_PlayOnAwake = false;

    bool m_Playing = false;
    bool m_Paused = false;
    float m_Time = 0;
    int m_Voice = -1;
    std::vector<OneShot> m_OneShots;
};

}  // namespace engine
