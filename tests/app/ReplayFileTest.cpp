// The replay file: every record reads back as written, and a damaged or cut file is refused with
// the offset of the first wrong byte.

#include "app/replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using namespace replay;

/// "DWREPLAY", the version, the header block and a block of `records`.
std::string File(const Header& header, std::initializer_list<std::string> records,
                 bool endBlock = true) {
    std::string out;
    // The order is fixed: the head takes bytes 0-11, then the header gets a block of its own.
    // Damage to the header is therefore reported at byte 12, apart from damage to the records.
    AppendFileStart(out);
    std::string h;
    AppendHeader(h, header);
    AppendBlock(out, h);
    std::string payload;
    // All records share one block and so one check. A flipped byte in any of them is blamed on the
    // start of that block unless the check is computed anew.
    for (const std::string& r : records)
        payload += r;
    if (endBlock) AppendBlock(out, payload);
    return out;
}

// Hands `append` an empty string and returns what it wrote, so the result is exactly the bytes of
// that record, with no block head or check around them.
template <class F>
std::string Record(F&& append) {
    std::string out;
    append(out);
    return out;
}

// Takes a single byte in the file. The reader wants it before the first step, though a screen
// record may stand ahead of it.
std::string Start() {
    return Record([](std::string& o) { AppendStart(o); });
}
// `delta` is the change from the step before, not the step's own length: Step(kFrame) followed by
// Step(0) means two frames of kFrame each.
std::string Step(engine::Ticks delta) {
    return Record([&](std::string& o) { AppendStep(o, delta); });
}
// `kept` is the number of steps the session keeps. The reader refuses a count above the steps that
// came before this record.
std::string End(EndKind kind, int64_t kept) {
    return Record([&](std::string& o) { AppendEnd(o, kind, kept); });
}

// A sixtieth of a second in nanosecond ticks. Its size matters to the offsets below: as a first
// step it makes a record of five bytes, 52-56.
constexpr engine::Ticks kFrame = 16666667;

// Every kind of record, with values at their edges, reads back as it was written.
TEST(ReplayFile, EveryRecordReadsBackAsWritten) {
    // The values are picked to expose a lossy field: the seed does not fit a signed 32-bit
    // integer, the first hash has its top bit set, and one preference holds a zero byte, which is
    // why its length is given explicitly.
    Header h;
    h.build = "0123abcd";
    h.content = {{"levels/Level01.json", 6587, 0xFEDCBA9876543210ull}, {"scenes/Game.json", 0, 1}};
    h.seed = 4000000000u;
    h.scene = "Loading";
    h.editor = true;
    h.remoteConfig = "https://example.invalid/config";
    h.windowWidth = 540;
    h.windowHeight = 960;
    h.prefs = {{"CurrentLevel", "int", 1, -7, 0, ""},
               {"Volume", "float", 2, 0, 0.25, ""},
               {"Name", "string", 3, 0, 0, std::string("a\0b", 3)}};
    h.device = {"Linux 6.1", "Box", "Desktop", "host", "0123456789abcdef0123456789abcdef", 16000};

    engine::InputEvent down{engine::InputEvent::Kind::PointerDown, 0, {-0.5f, 1e30f}};
    // The highest code the reader takes; the damage test below shows that kKeyCount itself is
    // refused. The touch after it has a negative code, which must survive as well.
    engine::InputEvent key{engine::InputEvent::Kind::KeyUp, engine::kKeyCount - 1, {}};
    engine::InputEvent touch{engine::InputEvent::Kind::TouchMove, -3, {1.5f, 2.5f}};
    engine::Deliveries::Record d{7,     "download", "http://x/y",
                                 false, 42,         std::string("\x01\x00z", 3)};
    // A negative time, too large for 32 bits, so both the sign and the full width have to come
    // through.
    Answer clock{AnswerKind::WallClock, -62135596800000, false, false, ""};
    Answer opened{AnswerKind::UrlOpen, 0, true, false, ""};
    Answer sound{AnswerKind::SoundDevice, 0, false, true, "SDL_AUDIODRIVER=dummy"};
    const std::string file = File(
        h, {Record([&](std::string& o) { AppendScreen(o, 1080, 1920); }), Start(), Step(kFrame),
            Record([&](std::string& o) { AppendInput(o, down); }),
            Record([&](std::string& o) { AppendInput(o, key); }),
            Record([&](std::string& o) { AppendInput(o, touch); }),
            Record([&](std::string& o) { AppendPause(o, true); }),
            Record([&](std::string& o) { AppendNote(o, engine::LogLevel::Warning, "line\n2"); }),
            Record([&](std::string& o) { AppendOriginal(o, "levels/Level01.json", "{old}"); }),
            Record([&](std::string& o) { AppendEdit(o, "levels/Level01.json", "{new}"); }),
            Record([&](std::string& o) { AppendDelivery(o, d); }),
            Record([&](std::string& o) { AppendAnswer(o, clock); }),
            Record([&](std::string& o) { AppendAnswer(o, opened); }),
            Record([&](std::string& o) { AppendAnswer(o, sound); }), Step(-kFrame + 1),
            End(EndKind::Closed, 2)});

    ReadResult read = Parse(file);
    ASSERT_TRUE(read.replay) << read.error.offset << ": " << read.error.what;
    const Replay& r = *read.replay;
    EXPECT_EQ(r.header.build, "0123abcd");
    ASSERT_EQ(r.header.content.size(), 2u);
    EXPECT_EQ(r.header.content[0].path, "levels/Level01.json");
    EXPECT_EQ(r.header.content[0].size, 6587u);
    EXPECT_EQ(r.header.content[0].hash, 0xFEDCBA9876543210ull);
    EXPECT_EQ(r.header.seed, 4000000000u);
    EXPECT_EQ(r.header.scene, "Loading");
    EXPECT_TRUE(r.header.editor);
    EXPECT_EQ(r.header.remoteConfig, "https://example.invalid/config");
    EXPECT_EQ(r.header.windowHeight, 960);
    ASSERT_EQ(r.header.prefs.size(), 3u);
    EXPECT_EQ(r.header.prefs[0].integer, -7);
    EXPECT_EQ(r.header.prefs[1].real, 0.25);
    EXPECT_EQ(r.header.prefs[2].text, std::string("a\0b", 3));
    EXPECT_EQ(r.header.device.UniqueIdentifier, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(r.header.device.SystemMemoryMB, 16000);

    // Sixteen records go in and ten events come out: the original, the delivery, the three answers
    // and the end are kept outside the timeline, while the edit stays in it at its place among the
    // frames.
    ASSERT_EQ(r.timeline.size(), 10u);
    EXPECT_EQ(r.timeline[0].kind, EventKind::Screen);
    EXPECT_EQ(r.timeline[0].width, 1080);
    EXPECT_EQ(r.timeline[1].kind, EventKind::Start);
    EXPECT_EQ(r.timeline[2].ticks, kFrame);
    EXPECT_EQ(r.timeline[3].input.position.y, 1e30f);
    EXPECT_EQ(r.timeline[4].input.code, engine::kKeyCount - 1);
    EXPECT_EQ(r.timeline[5].input.code, -3);
    EXPECT_TRUE(r.timeline[6].paused);
    EXPECT_EQ(r.timeline[7].text, "line\n2");
    EXPECT_EQ(r.timeline[7].level, engine::LogLevel::Warning);
    EXPECT_EQ(r.timeline[8].bytes, "{new}");
    // The second step was written as -kFrame + 1, so the reader gets 16666667 - 16666666 = 1.
    EXPECT_EQ(r.timeline[9].ticks, 1) << "a step is the change from the last one";
    EXPECT_EQ(r.originals.at("levels/Level01.json"), "{old}");
    // Deliveries are looked up by their id, here 42. The count is asserted first because at()
    // throws on a missing key.
    ASSERT_EQ(r.deliveries.count(42), 1u);
    EXPECT_EQ(r.deliveries.at(42).frame, 7);
    EXPECT_FALSE(r.deliveries.at(42).onTime);
    EXPECT_EQ(r.deliveries.at(42).content, std::string("\x01\x00z", 3));
    ASSERT_EQ(r.answers.size(), 3u);
    EXPECT_EQ(r.answers[0].wallClockMs, -62135596800000);
    EXPECT_TRUE(r.answers[1].ok);
    EXPECT_EQ(r.answers[2].why, "SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.steps, 2);
    EXPECT_EQ(r.end, EndKind::Closed);
}

/// `file` with its bytes from `at` on replaced by `bytes`.
std::string Patched(std::string file, size_t at, std::string_view bytes) {
    // Overwrites as many bytes as it puts in, so the file keeps its size and every later offset
    // still holds.
    file.replace(at, bytes.size(), bytes);
    return file;
}

/// `file` with every block's check computed anew, so damage inside a block reaches the records.
std::string Resealed(std::string file) {
    // Walks from block to block by the stored lengths, which must be intact: in the fixture `at`
    // goes 12, then 12 + 8 + 23 = 43, then 43 + 8 + 9 = 60, the end.
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t length = 0;
        // The length is stored lowest byte first. The cast to uint8_t keeps a byte of 0x80 or more
        // from being sign-extended into the higher bits.
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(uint8_t(file[at + i])) << (8 * i);
        const uint32_t crc = Crc32(file.data() + at + 8, length);
        for (int i = 0; i < 4; ++i)
            file[at + 4 + i] = char((crc >> (8 * i)) & 0xFF);
        at += 8 + length;
    }
    return file;
}

// The fixture's layout: the file's head is bytes 0-11, the header block 12-42 (its record of 23
// bytes from 20), the records' block from 43 (its records from 51: a start, then at 52 the
// record under test).
TEST(ReplayFile, DamageIsRefusedWithTheOffsetOfTheFirstWrongByte) {
    const Header h;
    const std::string good = File(h, {Start(), Step(kFrame), End(EndKind::Closed, 1)});
    // Pins the layout that every offset below relies on: the start at 51, the step at 52-56, the
    // end at 57-59. If a record changes its size, this fails first and the offsets need working
    // out again.
    ASSERT_EQ(good.size(), 60u);
    ASSERT_TRUE(Parse(good).replay);
    std::string noteTooLong = File(
        h, {Start(), Record([](std::string& o) { AppendNote(o, engine::LogLevel::Info, "abc"); })});
    // Only "abc" follows, so the announced 100 bytes run past the block. Byte 52 is the record's
    // tag and 53 its level.
    noteTooLong[54] = 100;  // the note's length
    std::string badKey = File(h, {Start(), Record([](std::string& o) {
                                      AppendInput(o, {engine::InputEvent::Kind::KeyDown, 0, {}});
                                  })});
    // Zigzag doubles a code that is not negative, so this byte reads as kKeyCount, one past the
    // last key.
    badKey[54] = char(2 * engine::kKeyCount);  // zigzag: the code kKeyCount

    // `offset` counts from the start of the file, and `says` needs to be only a part of the
    // error's text.
    struct Case {
        const char* what;
        std::string file;
        uint64_t offset;
        const char* says;
    };
    // Where the block's check or length fails, the offset is the block's start: byte 55 flipped
    // gives 43. Once resealed, or when built wrong from the start, the block passes its check and
    // the offset points at the record or the field inside it.
    const Case cases[] = {
        {"empty", "", 0, "not a replay file"},
        {"another magic", Patched(good, 0, "DWREPLAX"), 0, "not a replay file"},
        {"another version", Patched(good, 8, std::string("\x02\0\0\0", 4)), 8, "format version 2"},
        {"cut inside the last block", good.substr(0, 59), 43, "cut short"},
        {"cut inside a block's head", good.substr(0, 46), 43, "cut short inside a block's head"},
        {"a flipped byte", Patched(good, 55, "\x7f"), 43, "damaged"},
        {"a flipped byte in the header", Patched(good, 25, "\x7f"), 12, "damaged"},
        {"no header first", Resealed(Patched(good, 20, "\x02")), 20, "no header"},
        {"an unknown record", Resealed(Patched(good, 51, "\x7f")), 51, "a record of kind 127"},
        {"a step before the start", Resealed(File(h, {Step(kFrame)})), 51,
         "a step before the start record"},
        {"a step of two seconds", File(h, {Start(), Step(2'000'000'000)}), 52,
         "a step of 2000000000 ticks"},
        {"a step change beyond any clock", File(h, {Start(), Step(kFrame), Step(INT64_MAX)}), 57,
         "a step of far more ticks"},
        {"a record after the end", File(h, {Start(), End(EndKind::Closed, 0), Start()}), 55,
         "a record after the end record"},
        {"a text longer than its block", Resealed(noteTooLong), 54, "100 bytes announced"},
        {"a key beyond the keys", Resealed(badKey), 54, "input code"},
        {"an end keeping more than there is", File(h, {Start(), End(EndKind::CutAtBound, 3)}), 54,
         "keeps 3 steps of 0"},
    };
    for (const Case& c : cases) {
        ReadResult r = Parse(c.file);
        EXPECT_FALSE(r.replay) << c.what;
        EXPECT_EQ(r.error.offset, c.offset) << c.what << ": " << r.error.what;
        EXPECT_NE(r.error.what.find(c.says), std::string::npos) << c.what << ": " << r.error.what;
    }
}

// A session that crashed leaves whole blocks without the end record: it reads, with no end. One
// cut at its bound keeps the frames it says, and what was meant for the next frame goes too.
TEST(ReplayFile, ACrashedSessionReadsAndACutOneKeepsItsFirstFrames) {
    const Header h;
    // Step(0) repeats the length of the frame before, so it still counts as a frame.
    ReadResult crashed = Parse(File(h, {Start(), Step(kFrame), Step(0)}));
    ASSERT_TRUE(crashed.replay);
    EXPECT_FALSE(crashed.replay->end);
    EXPECT_EQ(crashed.replay->steps, 2);

    const std::string pause = Record([](std::string& o) { AppendPause(o, true); });
    ReadResult cut = Parse(File(
        h, {Start(), Step(kFrame), pause, Step(0), pause, Step(0), End(EndKind::CutAtBound, 1)}));
    ASSERT_TRUE(cut.replay);
    EXPECT_EQ(cut.replay->end, EndKind::CutAtBound);
    EXPECT_EQ(cut.replay->steps, 1);
    // What remains is the start and the first step. The pause right after that step belongs to the
    // second frame, which is dropped, so it goes too.
    ASSERT_EQ(cut.replay->timeline.size(), 2u);
    EXPECT_EQ(cut.replay->timeline[1].kind, EventKind::Step);
}

}  // namespace
