#pragma once
// AudioClip: a sound asset. Its file ("File", a content-relative WAV path) is read on first use,
// by whoever needs it first: its length for the sources' clocks, its samples for the mixer.
//
//   content/sounds/Tap.json:  {"type": "AudioClip", "fields": {"File": "sounds/tap.wav"}}
//
// A clip whose file cannot be read logs one error and has length 0: it plays nothing.

#include <string>

#include "engine/core/Asset.h"

namespace engine {

class AudioClip : public Asset {
    DW_ASSET(AudioClip, "AudioClip")

public:
    std::string File;

    /// Seconds of sound; reads the file on first call (0 when it cannot be read).
    float Length() const;
    /// Sets the length without a file (clips made in code and tests).
    void SetLength(float seconds) {
        m_Length = seconds;
        m_Read = true;
    }

    void Visit(FieldVisitor& v) override { Field(v, "File", File); }

private:
    mutable float m_Length = 0;
    mutable bool m_Read = false;
};

}  // namespace engine
