#pragma once
// WavFile: the format of a WAV file and how long its sound lasts, read from its chunk headers
// without reading the samples (a clip's length is known without any audio library).
//
// Accepted: integer PCM and float samples (plain or extensible format). Anything else, a file that
// is not RIFF/WAVE, or one without a format or data chunk is an error text. A data chunk that
// claims more bytes than the file holds counts what the file holds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint64_t dataBytes = 0;

    /// Whole sample frames of sound over the sample rate.
    float Seconds() const;
};

/// The file's format, or nothing with `why` set.
std::optional<WavFormat> ReadWavFormat(const std::filesystem::path& file, std::string& why);

}  // namespace engine
