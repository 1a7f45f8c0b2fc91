// The frame times read from an MP4 file's boxes are the decoder's, frame for frame, and a file
// that is not a readable MP4 with a video track is an error text.

#include "engine/video/Mp4FrameTimes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/video/VideoDecoder.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using test_support::ReadFile;

// Objects at namespace scope in one source file are constructed in order of definition, so this
// has to stay above kClips, which is built from it.
const std::string kContent = DW_CONTENT_DIR;
const std::vector<std::string> kClips = {kContent + "/videos/promo_sky.mp4",
                                         kContent + "/videos/promo_forest.mp4"};

// The reference the reader is measured against, taken by decoding the whole clip. If the decoder
// cannot open the file, the test is marked failed and the result is no times and a size of 0 by 0,
// so the caller goes on without a null decoder.
std::vector<double> DecodedTimes(const std::string& path, int& width, int& height) {
    std::string error;
    std::unique_ptr<engine::VideoDecoder> decoder = engine::VideoDecoder::Open(path, 320, error);
    EXPECT_TRUE(decoder) << error;
    std::vector<double> times;
    engine::VideoFrame frame;
    while (decoder && decoder->Next(frame))
        times.push_back(frame.time);
    width = decoder ? decoder->Width() : 0;
    height = decoder ? decoder->Height() : 0;
    return times;
}

// Drains the source, so a second reading needs Rewind() first. The frames must come without
// pixels, since only their times are read.
std::vector<double> ReadTimes(engine::VideoSource& source) {
    std::vector<double> times;
    engine::VideoFrame frame;
    while (source.Next(frame)) {
        EXPECT_TRUE(frame.rgba.empty());
        times.push_back(frame.time);
    }
    return times;
}

// The size check ends this helper before the loop could index past the shorter list, but it does
// not end the calling test.
void ExpectSameTimes(const std::vector<double>& read, const std::vector<double>& decoded) {
    ASSERT_EQ(read.size(), decoded.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read[i], decoded[i], 1e-6) << "frame " << i;
}

TEST(Mp4FrameTimes, EveryShippedClipHasTheDecodersFramesAndTimes) {
    for (const std::string& clip : kClips) {
        SCOPED_TRACE(clip);
        int width = 0, height = 0;
        const std::vector<double> decoded = DecodedTimes(clip, width, height);
        ASSERT_GT(decoded.size(), 10u);
        std::string error;
        std::unique_ptr<engine::Mp4FrameTimes> times =
            engine::Mp4FrameTimes::Open(clip, 320, error);
        ASSERT_TRUE(times) << error;
        EXPECT_EQ(times->Width(), width);
        EXPECT_EQ(times->Height(), height);
        ExpectSameTimes(ReadTimes(*times), decoded);
        // Once more from the top, as a looping player reads it.
        ASSERT_TRUE(times->Rewind());
        ExpectSameTimes(ReadTimes(*times), decoded);
        // The same from the file's bytes.
        std::unique_ptr<engine::Mp4FrameTimes> parsed =
            engine::Mp4FrameTimes::Parse(ReadFile(clip), 320, error);
        ASSERT_TRUE(parsed) << error;
        ExpectSameTimes(ReadTimes(*parsed), decoded);
    }
}

// Big-endian 32-bit field at `at`.
void Put32(std::string& bytes, size_t at, uint32_t value) {
    // Highest byte first: 1000 is 0x000003E8 and is written as 00 00 03 E8. The four bytes are
    // overwritten in place, so no other box moves.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}
uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The cast to uint8_t keeps a byte such as 0xE8 at 232. Where char is signed it would
    // otherwise turn negative and set the higher bits of the result.
    for (int i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}
// Where the box `type` of the movie starts (its size field).
size_t MovieBox(const std::string& file, const std::string& type) {
    // The search begins at the movie box so that equal letters in media data stored before it are
    // not taken for a box. A box starts with its four-byte size and the type follows, hence the
    // step back of 4.
    const size_t moov = file.find("moov");
    const size_t at = file.find(type, moov);
    EXPECT_NE(at, std::string::npos) << type;
    return at - 4;
}

// A clip whose edit list starts the video `frames` frames in: the decoder drops those frames and
// counts time from there, and so does the reader.
TEST(Mp4FrameTimes, AnEditListStartingLaterShiftsTheTimesAsTheDecoderDoes) {
    std::string file = ReadFile(kClips[0]);
    const size_t elst = MovieBox(file, "elst");
    const size_t mdhd = MovieBox(file, "mdhd");
    const size_t stts = MovieBox(file, "stts");
    const uint32_t delta = Get32(file, stts + 20);  // the first run's sample delta
    ASSERT_EQ(Get32(file, elst + 12), 1u) << "one edit";
    ASSERT_EQ(Get32(file, mdhd + 8), 0u) << "version 0";
    Put32(file, elst + 20, 3 * delta);  // the edit's media time: three frames in
    const test_support::TempDir folder("dw-mp4");
    const std::string path = (folder / "edit-later.mp4").string();
    std::ofstream(path, std::ios::binary) << file;

    int width = 0, height = 0;
    const std::vector<double> decoded = DecodedTimes(path, width, height);
    std::string error;
    std::unique_ptr<engine::Mp4FrameTimes> times = engine::Mp4FrameTimes::Open(path, 320, error);
    ASSERT_TRUE(times) << error;
    ExpectSameTimes(ReadTimes(*times), decoded);
    ASSERT_FALSE(times->Times().empty());
    EXPECT_EQ(times->Times().front(), 0.0);
}

TEST(Mp4FrameTimes, ABrokenFileIsAnErrorText) {
    const std::string clip = ReadFile(kClips[0]);
    ASSERT_GT(clip.size(), 1000u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"not an MP4 file", "This is a text file, not a video at all.\n"},
        {"cut in the first box header", clip.substr(0, 5)},
        {"cut in the movie box", clip.substr(0, clip.size() - 100)},
        {"cut after the media data", clip.substr(0, clip.find("moov") + 4)},
    };
    auto patched = [&](const char* name, auto patch) {
        std::string bytes = clip;
        patch(bytes);
        cases.push_back({name, bytes});
    };
    patched("a box size past its parent", [](std::string& b) {
        const size_t stts = MovieBox(b, "stts");
        Put32(b, stts, Get32(b, stts) + 1000);
    });
    patched("the movie box past the end of the file", [](std::string& b) {
        const size_t moov = b.find("moov") - 4;
        Put32(b, moov, Get32(b, moov) + 1);
    });
    patched("a box smaller than its header", [](std::string& b) {
        const size_t mdhd = MovieBox(b, "mdhd");
        Put32(b, mdhd, 4);
    });
    patched("a 64-bit size smaller than its header", [](std::string& b) {
        // The first box turns into a long one whose size ends inside its own header.
        Put32(b, 0, 1);
        Put32(b, 8, 0);
        Put32(b, 12, 12);
    });
    patched("no video track", [](std::string& b) { b.replace(b.find("vide"), 4, "soun"); });
    patched("no movie box", [](std::string& b) { b.replace(b.find("moov"), 4, "free"); });
    patched("a time table with more entries than its box",
            [](std::string& b) { Put32(b, MovieBox(b, "stts") + 12, 0xFFFFFFFFu); });
    patched("a track claiming billions of frames",
            [](std::string& b) { Put32(b, MovieBox(b, "stts") + 16, 0xFFFFFFFFu); });
    patched("a zero timescale", [](std::string& b) { Put32(b, MovieBox(b, "mdhd") + 20, 0); });
    patched("a broken edit list", [](std::string& b) {
        Put32(b, MovieBox(b, "elst") + 12, 1000);  // a thousand entries in a box of one
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "unset";
        std::unique_ptr<engine::Mp4FrameTimes> times;
        EXPECT_NO_THROW(times = engine::Mp4FrameTimes::Parse(c.bytes, 320, error));
        EXPECT_FALSE(times);
        EXPECT_NE(error, "unset");
        EXPECT_FALSE(error.empty());
    }
    for (const std::string& path : {kContent + "/videos/none.mp4", kContent + "/videos"}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(engine::Mp4FrameTimes::Open(path, 320, error));
        EXPECT_EQ(error.rfind("cannot open the file", 0), 0u) << error;
    }
}

// A whole file fills its boxes exactly. A file whose movie box comes first reads its frame times
// even when cut inside the media data that follows; only the whole-file check sees the cut.
TEST(Mp4FrameTimes, TheWholeFileCheckSeesEveryCut) {
    const std::string clip = ReadFile(kClips[0]);
    // The same boxes with the movie box moved first: ftyp, free, moov, mdat.
    const size_t moov = clip.find("moov") - 4, mdat = clip.find("mdat") - 4;
    const std::string moovFirst =
        clip.substr(0, mdat) + clip.substr(moov) + clip.substr(mdat, moov - mdat);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("dw-whole-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // empty: whole
    };
    const Case cases[] = {
        {"shipped", clip, ""},
        {"movie first", moovFirst, ""},
        {"movie first, cut in the media data", moovFirst.substr(0, moovFirst.size() - 500),
         "not an MP4 file, or cut short: a box runs past the end of the file"},
        {"cut at the end of the movie box", moovFirst.substr(0, mdat + clip.size() - moov),
         "not an MP4 file: no media data box"},
        {"empty", "", "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_EQ(engine::Mp4FrameTimes::CheckWholeFile(file.string(), error), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    std::ofstream(file, std::ios::binary) << moovFirst.substr(0, moovFirst.size() - 500);
    EXPECT_TRUE(engine::Mp4FrameTimes::Open(file.string(), 320, error)) << "the reader alone";
    std::filesystem::remove(file);
}

}  // namespace
