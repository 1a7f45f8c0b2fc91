/*
 * Finds a sound's length from its WAV header when first asked and remembers the outcome.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/WavFile.h"
#include "engine/core/World.h"

namespace engine {

float AudioClip::Length() const {
    if (m_Read) return m_Length;
    // Set before the attempt, so a failed read is not repeated on later calls.
    m_Read = true;
    World* world = World::Current();
    if (!world || File.empty()) return m_Length;
    std::string why;
    if (auto wav = ReadWavFormat(world->App().ContentPath() / File, why))
        m_Length = wav->Seconds();
    else
        world->GetLog().Error("AudioClip: cannot read '" + File + "': " + why);
    return m_Length;
}

}  // namespace engine
