/*
 * Builds small WAV files in memory and checks what engine::ParseWavFormat makes of them: a length
 * in seconds, or no result and a reason. The helpers nest: numbers go into chunk bodies, Fmt and
 * Chunk make whole chunks, and Riff puts the file header before them. The test runs a table of
 * such files through the parser; a negative length in a row marks a file that must be refused.
 */
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
// `claimed` puts a false size in the header while the body stays as it is; the default stands for
// the true size.
std::string Chunk(const char* id, const std::string& body, uint32_t claimed = UINT32_MAX) {
    std::string s(id, 4);
    Put32(s, claimed == UINT32_MAX ? uint32_t(body.size()) : claimed);
    s += body;
    // The pad byte is not in the stored size: "abc" says 3 but takes 4, and a reader must skip it
    // to find the next chunk.
    if (body.size() % 2) s += '\0';
    return s;
}
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                uint16_t subTag = 0) {
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, rate * channels * bits / 8);
    Put16(s, uint16_t(channels * bits / 8));
    Put16(s, bits);
    // The extensible layout adds 22 bytes, 2 + 4 + 2 + 14, and the real sample format is in
    // `subTag`.
    if (tag == 0xFFFE) {
        Put16(s, 22);
        Put16(s, bits);
        Put32(s, 0);
        Put16(s, subTag);
        s += std::string(14, '\0');
    }
    return Chunk("fmt ", s);
}
std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    Put32(s, uint32_t(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

struct WavCase {
    const char* what;
    std::string bytes;
    float seconds;  // < 0: refused
};

// Lengths come from the headers alone, in every layout the writers we know produce; anything
// that is not plain or float samples is refused with a reason, never read past its end.
TEST(WavFile, LengthFromTheHeadersAndRefusalsWithAReason) {
    const std::string second16(2 * 22050, '\0');
    // In the half-frame row, 4003 bytes at 4 a frame are 1000 whole frames, so 1000 Hz gives 1.0 s
    // and the 3 bytes over do not count.
    const WavCase cases[] = {
        {"16-bit mono", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", second16)), 1.0f},
        {"stereo float, a list chunk of odd size first",
         Riff(Chunk("LIST", "abc") + Fmt(3, 2, 8000, 32) + Chunk("data", std::string(32000, 'x'))),
         0.5f},
        {"extensible PCM", Riff(Fmt(0xFFFE, 1, 1000, 8, 1) + Chunk("data", std::string(250, 'x'))),
         0.25f},
        {"data claims more than the file holds",
         Riff(Fmt(1, 1, 1000, 16) + Chunk("data", std::string(1000, 'x'), 100000)), 0.5f},
        {"half a sample frame at the end",
         Riff(Fmt(1, 2, 1000, 16) + Chunk("data", std::string(4003, 'x'))), 1.0f},
        {"ADPCM", Riff(Fmt(2, 1, 22050, 16) + Chunk("data", second16)), -1},
        {"extensible ADPCM", Riff(Fmt(0xFFFE, 1, 22050, 16, 2) + Chunk("data", second16)), -1},
        {"no format chunk", Riff(Chunk("data", second16)), -1},
        {"no data chunk", Riff(Fmt(1, 1, 22050, 16)), -1},
        {"zero channels", Riff(Fmt(1, 0, 22050, 16) + Chunk("data", second16)), -1},
        {"a chunk size past the end", Riff(Fmt(1, 1, 22050, 16) + Chunk("junk", "", 99999)), -1},
        {"not RIFF", "MThd" + std::string(40, '\0'), -1},
        {"empty", "", -1},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto wav = engine::ParseWavFormat(c.bytes, why);
        if (c.seconds < 0) {
            EXPECT_FALSE(wav);
            EXPECT_FALSE(why.empty());
        } else {
            ASSERT_TRUE(wav) << why;
            EXPECT_NEAR(wav->Seconds(), c.seconds, 1e-6);
        }
    }
}

}  // namespace
