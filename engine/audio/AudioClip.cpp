/*
 * Finds a clip's length from its WAV header on first use and keeps the answer.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/WavFile.h"
#include "engine/core/World.h"
#include "engine/io/FileOpener.h"

namespace engine {

float AudioClip::Length() const {
    if (m_Read) return m_Length;
    // Set before the attempt, so a failure settles too: the length stays 0 and later calls neither
    // reopen the file nor log again.
    m_Read = true;
    World* world = World::Current();
    if (!world || File.empty()) return m_Length;
    std::string why;
    std::optional<WavFormat> wav;
    if (auto file = OpenInFolder(world->App().ContentPath(), File, FileKind::Sound, why))
        wav = ReadWavFormat(*file, why);
    if (wav)
        m_Length = wav->Seconds();
    else
        world->GetLog().Error("AudioClip: cannot read '" + InputExcerpt(File) + "': " + why);
    return m_Length;
}

}  // namespace engine
