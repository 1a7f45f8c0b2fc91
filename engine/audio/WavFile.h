#pragma once
// WavFile: the format of a WAV file and how long its sound lasts, read from its chunk headers
// without reading the samples (a clip's length is known without any audio library).
//
// Accepted: integer PCM and float samples (plain or extensible format). Anything else, a file that
// is not RIFF/WAVE, or one without a format or data chunk is an error text. A data chunk that
// claims more bytes than the file holds counts what the file holds. Files are opened through
// engine/io/FileOpener.h (FileKind::Sound), so a file too large to play is refused before it is
// read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint64_t dataBytes = 0;

    /// Whole sample frames of sound over the sample rate.
    float Seconds() const;
};

class InputFile;

/// Reads exactly `n` bytes at `offset` into `out`; false when they are not all there.
using WavBytes = std::function<bool(uint64_t offset, size_t n, std::string& out)>;

/// The format of a file of `fileBytes` bytes read through `read`, or nothing with `why` set.
std::optional<WavFormat> ReadWavFormat(uint64_t fileBytes, const WavBytes& read, std::string& why);
/// The format of an open file.
std::optional<WavFormat> ReadWavFormat(const InputFile& file, std::string& why);
/// The format of a whole file in memory.
std::optional<WavFormat> ParseWavFormat(std::string_view file, std::string& why);

}  // namespace engine
