/*
 * Reads just enough of a WAV file to know how long it plays, without loading samples.
 * ReadWavFormat walks the RIFF chunks, takes the layout from the format chunk and stops at the
 * data chunk, whose size Seconds turns into time. The format must come before the data; every
 * failure returns nullopt with the reason in why.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

// Builds the number byte by byte, so the result does not depend on the host's byte order or on
// alignment.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

float WavFormat::Seconds() const {
    const uint64_t frameBytes = uint64_t(bitsPerSample / 8) * uint64_t(channels);
    if (frameBytes == 0 || sampleRate <= 0) return 0;
    // The integer division drops an incomplete last frame. 16-bit stereo has 4-byte frames, so
    // 176,400 bytes at 44,100 Hz are 44,100 frames, or 1 s.
    return static_cast<float>(static_cast<double>(dataBytes / frameBytes) / sampleRate);
}

std::optional<WavFormat> ReadWavFormat(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const uint64_t fileBytes = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        why = "cannot open the file";
        return std::nullopt;
    }
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    WavFormat f;
    bool haveFormat = false;
    // Tracks the file offset apart from the stream, which may have read only part of a chunk.
    uint64_t at = riff.size();
    for (;;) {
        std::array<unsigned char, 8> head{};
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
            why = haveFormat ? "no data chunk" : "no format chunk";
            return std::nullopt;
        }
        at += head.size();
        const uint64_t size = Le32(head.data() + 4);
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 26> fmt{};
            // 16 bytes are the least that hold the fields read below; 26 reach the two bytes at
            // offset 24, where an extensible format keeps its real tag.
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt.data()),
                                      std::min<uint64_t>(size, fmt.size()))) {
                why = "a short format chunk";
                return std::nullopt;
            }
            uint16_t tag = Le16(fmt.data());
            if (tag == kExtensible && size >= fmt.size()) tag = Le16(fmt.data() + 24);
            f.channels = Le16(fmt.data() + 2);
            f.sampleRate = static_cast<int>(Le32(fmt.data() + 4));
            f.bitsPerSample = Le16(fmt.data() + 14);
            if (tag != kPcm && tag != kFloat) {
                why = "samples encoded as format " + std::to_string(tag) + " (not PCM or float)";
                return std::nullopt;
            }
            if (f.channels <= 0 || f.sampleRate <= 0 || f.bitsPerSample <= 0 ||
                f.bitsPerSample % 8 != 0) {
                why = "a format without channels, rate or whole-byte samples";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            if (!haveFormat) {
                why = "the data chunk comes before the format chunk";
                return std::nullopt;
            }
            // A header may claim more than the file holds: 1000 bytes claimed with 600 left count
            // as 600.
            f.dataBytes = std::min(size, fileBytes > at ? fileBytes - at : 0);
            return f;
        }
        // Chunks are padded to an even size.
        at += size + (size & 1);
        // Seeking past the end can succeed on a file stream, so the offset is compared with the
        // file size first.
        if (at >= fileBytes || !in.seekg(static_cast<std::streamoff>(at))) {
            why = haveFormat ? "no data chunk" : "no format chunk";
            return std::nullopt;
        }
    }
}

}  // namespace engine
