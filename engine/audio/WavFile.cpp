/*
 * Walks a WAV file's chunks from the end of the 12-byte RIFF header, keeps what the format chunk
 * says and stops at the data chunk, taking only its size. The walk sees the file through a read
 * callback, so an open file and a buffer in memory share it. The format has to come before the
 * data, and a failure returns nothing with the reason in `why`.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>

#include "engine/io/FileOpener.h"

namespace engine {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

uint32_t Le32(const unsigned char* p) {
    // Widened before shifting: a byte of 128 or more moved up 24 bits would not fit an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

float WavFormat::Seconds() const {
    const uint64_t frameBytes = uint64_t(bitsPerSample / 8) * uint64_t(channels);
    if (frameBytes == 0 || sampleRate <= 0) return 0;
    // The integer division drops a partial frame: 176,403 bytes of 16-bit stereo at 44,100 Hz are
    // 44,100 frames of 4 bytes, so 1 s.
    return static_cast<float>(static_cast<double>(dataBytes / frameBytes) / sampleRate);
}

std::optional<WavFormat> ReadWavFormat(uint64_t fileBytes, const WavBytes& read, std::string& why) {
    std::string bytes;
    auto at = [&](size_t i) { return reinterpret_cast<const unsigned char*>(bytes.data()) + i; };
    if (!read(0, 12, bytes) || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 4, "WAVE") != 0) {
        why = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    WavFormat f;
    bool haveFormat = false;
    uint64_t offset = 12;
    for (;;) {
        if (!read(offset, 8, bytes)) {
            why = haveFormat ? "no data chunk" : "no format chunk";
            return std::nullopt;
        }
        const bool isFormat = bytes.compare(0, 4, "fmt ") == 0;
        const bool isData = bytes.compare(0, 4, "data") == 0;
        offset += 8;
        const uint64_t size = Le32(at(4));
        if (isFormat) {
            // The 16 bytes every format has, and the extensible format's sub-format tag.
            constexpr uint64_t kExtensibleBytes = 26;
            if (size < 16 ||
                !read(offset, static_cast<size_t>(std::min(size, kExtensibleBytes)), bytes)) {
                why = "a short format chunk";
                return std::nullopt;
            }
            const unsigned char* fmt = at(0);
            uint16_t tag = Le16(fmt);
            // The extensible format names the real encoding in the two bytes at 24. A chunk too
            // short for them keeps the extensible tag and is refused below.
            if (tag == kExtensible && size >= kExtensibleBytes) tag = Le16(fmt + 24);
            f.channels = Le16(fmt + 2);
            f.sampleRate = static_cast<int>(Le32(fmt + 4));
            f.bitsPerSample = Le16(fmt + 14);
            if (tag != kPcm && tag != kFloat) {
                why = "samples encoded as format " + std::to_string(tag) + " (not PCM or float)";
                return std::nullopt;
            }
            // A rate above the int range has turned negative in the cast and is refused here, as
            // are 12-bit samples.
            if (f.channels <= 0 || f.sampleRate <= 0 || f.bitsPerSample <= 0 ||
                f.bitsPerSample % 8 != 0) {
                why = "a format without channels, rate or whole-byte samples";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (isData) {
            if (!haveFormat) {
                why = "the data chunk comes before the format chunk";
                return std::nullopt;
            }
            // With the data starting at 44 in a file of 1,044 bytes, a claimed 5,000 counts as
            // 1,000.
            f.dataBytes = std::min(size, fileBytes > offset ? fileBytes - offset : 0);
            return f;
        }
        // Chunks are padded to an even size.
        offset += size + (size & 1);
        // The offset is 64-bit and grows by at least 8 each round, so a 32-bit chunk size cannot
        // wrap it and the loop ends.
        if (offset >= fileBytes) {
            why = haveFormat ? "no data chunk" : "no format chunk";
            return std::nullopt;
        }
    }
}

std::optional<WavFormat> ReadWavFormat(const InputFile& file, std::string& why) {
    return ReadWavFormat(
        file.Size(),
        [&file](uint64_t offset, size_t n, std::string& out) {
            return file.ReadAt(offset, n, out);
        },
        why);
}

std::optional<WavFormat> ParseWavFormat(std::string_view file, std::string& why) {
    return ReadWavFormat(
        file.size(),
        [file](uint64_t offset, size_t n, std::string& out) {
            // The first test keeps the subtraction from wrapping below zero.
            if (offset > file.size() || n > file.size() - offset) return false;
            out.assign(file.substr(static_cast<size_t>(offset), n));
            return true;
        },
        why);
}

}  // namespace engine
