/*
 * Runs the main clip and the one-shots on counters fed by unscaled frame time, and passes the
 * matching starts, stops, volumes and pauses to the world's output by voice number. Nothing is
 * read back from the output but that number, so a voice of -1 still counts as playing here and is
 * handed on like any other.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

AudioOutput& AudioSource::Output() const {
    return AudioOf(GetWorld()).Output();
}

void AudioSource::SetVolume(float volume) {
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // Resends the volume of the main voice and each one-shot; the mute stays as it was.
    SetMute(m_Mute);
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    AudioOutput& out = Output();
    out.SetVolume(m_Voice, Audible(1.0f));
    for (const OneShot& shot : m_OneShots)
        out.SetVolume(shot.voice, Audible(shot.volumeScale));
}

void AudioSource::Play() {
    AudioClip* clip = m_Clip.Get();
    if (!clip) return;
    AudioOutput& out = Output();
    // Stopped before its number is overwritten: a looping voice whose number is lost could not be
    // stopped.
    out.Stop(m_Voice);
    m_Voice = out.Play(*clip, Audible(1.0f), m_Loop);
    m_Playing = true;
    m_Time = 0;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    const float length = clip.Length();
    if (length <= 0) return;
    // Stored even when the voice is -1, so OneShotsPlaying() is the same without a device.
    m_OneShots.push_back({Output().Play(clip, Audible(volumeScale), false), volumeScale, length});
}

void AudioSource::OnEnabled() {
    if (m_PlayOnAwake) Play();
}

void AudioSource::OnFrame() {
    if (m_Paused) return;
    const float dt = GetWorld().GetTime().UnscaledDeltaTime();
    if (m_Playing) {
        const AudioClip* clip = m_Clip.Get();
        const float length = clip ? clip->Length() : 0.0f;
        m_Time += dt;
        // A 2 s clip at 1.9 s goes on at 0.2 s after a 0.3 s frame. A loop of length 0 takes the
        // other branch and ends, so fmod never gets a zero divisor.
        if (m_Loop && length > 0) {
            m_Time = std::fmod(m_Time, length);
        } else if (m_Time >= length) {
            m_Playing = false;
            m_Time = 0;
            m_Voice = -1;  // the output let it end by itself
        }
    }
    for (OneShot& shot : m_OneShots)
        shot.left -= dt;
    std::erase_if(m_OneShots, [](const OneShot& s) { return s.left <= 0; });
}

void AudioSource::StopAll() {
    AudioOutput& out = Output();
    out.Stop(m_Voice);
    for (const OneShot& shot : m_OneShots)
        out.Stop(shot.voice);
    m_OneShots.clear();
    m_Voice = -1;
    m_Playing = false;
    m_Time = 0;
}

void AudioSource::OnDisabled() {
    StopAll();
}

void AudioSource::OnApplicationPause(bool paused) {
    m_Paused = paused;
    AudioOutput& out = Output();
    out.SetPaused(m_Voice, paused);
    for (const OneShot& shot : m_OneShots)
        out.SetPaused(shot.voice, paused);
}

void AudioSource::Visit(FieldVisitor& v) {
    // Settings only: the clock, the voices and the pause are left out.
    Component::Visit(v);
    Field(v, "m_Clip", m_Clip);
    Field(v, "m_Volume", m_Volume);
    Field(v, "m_Loop", m_Loop);
    Field(v, "m_Mute", m_Mute);
    Field(v, "m_PlayOnAwake", m_PlayOnAwake);
}

}  // namespace engine
