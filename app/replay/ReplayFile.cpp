/*
 * Writes a replay as a byte stream and reads it back with checks. The Append functions for records
 * build a payload, AppendBlock frames it with length and checksum, and AppendFileStart goes once
 * before the first block. Parse walks the blocks, verifies each checksum, then lets a Cursor
 * decode the header from the first block and records from the others. Writer and reader share no
 * field table, so a field changed in an Append function must change in ReadHeader or ReadRecord in
 * the same place. Any failure ends the parse with a file offset and no replay.
 */
#include "app/replay/ReplayFile.h"

#include <array>
#include <bit>
#include <cstring>

namespace replay {

namespace {

// These values are the first byte of each record in the file, so reordering them or inserting one
// in the middle makes existing files unreadable.
enum Tag : uint8_t {
    kHeader = 1,
    kStart,
    kStep,
    kInput,
    kScreen,
    kPause,
    kNote,
    kOriginal,
    kEdit,
    kDelivery,
    kAnswer,
    kEnd,
};

// A block's head is its 32-bit payload length followed by the 32-bit CRC of the payload.
constexpr size_t kBlockHead = 8;
// The file's head is the magic followed by the 32-bit format version.
constexpr size_t kFileHead = kMagic.size() + 4;

// Table for the reflected CRC-32, worked out at compile time: each entry is its index pushed
// through eight single-bit steps. Index 128 shifts down to 1 in seven steps, and the eighth makes
// it 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Writing ------------------------------------------------------------------------------------

void PutU32(std::string& out, uint32_t v) {
    // Least significant byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutVarint(std::string& out, uint64_t v) {
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. Zero still takes one byte.
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

void PutSigned(std::string& out, int64_t v) {
    // Zigzag: the sign moves to the lowest bit, so small negative numbers stay short. 1 becomes 2,
    // -1 becomes 1 and -2 becomes 3.
    PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void PutFloat(std::string& out, float v) {
    // The bit pattern is stored, not a rounded decimal, so a replay gets exactly the value the
    // session had.
    PutU32(out, std::bit_cast<uint32_t>(v));
}

void PutDouble(std::string& out, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    // Low half first; Cursor::Double reads the halves in this order.
    PutU32(out, static_cast<uint32_t>(bits));
    PutU32(out, static_cast<uint32_t>(bits >> 32));
}

void PutText(std::string& out, std::string_view text) {
    // The length goes first, so the text may hold any bytes, zeros and line breaks included.
    PutVarint(out, text.size());
    out.append(text);
}

bool HasPosition(engine::InputEvent::Kind kind) {
    using K = engine::InputEvent::Kind;
    // AppendInput and ReadRecord both ask this, which keeps them agreed on whether two floats
    // follow the code.
    return kind != K::KeyDown && kind != K::KeyUp;
}

// Reading ------------------------------------------------------------------------------------

/// Reads fields from one block's payload; the first failure sticks, with its file offset.
class Cursor {
public:
    // `base` is where `bytes` begins in the file, so that errors carry file offsets rather than
    // block offsets.
    Cursor(std::string_view bytes, uint64_t base) : m_Bytes(bytes), m_Base(base) {}

    bool Ok() const { return !m_Failed; }
    bool AtEnd() const { return m_At >= m_Bytes.size(); }
    uint64_t Offset() const { return m_Base + m_At; }
    const ReadError& Error() const { return m_Error; }

    void Fail(const std::string& what) { FailAt(Offset(), what); }
    void FailAt(uint64_t offset, const std::string& what) {
        // Later failures mostly follow from the first one, so they do not replace it.
        if (m_Failed) return;
        m_Failed = true;
        m_Error = {offset, what};
    }

    uint8_t Byte(const char* what) {
        // After a failure this and the other reads return zero or empty without moving, so callers
        // can read a run of fields and test Ok once at the end.
        if (!Need(1, what)) return 0;
        return static_cast<uint8_t>(m_Bytes[m_At++]);
    }
    uint64_t Varint(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1, what)) return 0;
            const uint8_t b = static_cast<uint8_t>(m_Bytes[m_At++]);
            // Nine bytes have filled 63 bits by now, so the tenth may add only one bit and may not
            // announce another byte.
            if (shift == 63 && b > 1) break;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string(what) + ": a number longer than 64 bits");
        return 0;
    }
    int64_t Signed(const char* what) {
        const uint64_t z = Varint(what);
        // Undoes PutSigned: for 3 the shifted part is 1 and the mask is all ones, which gives -2.
        return static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
    }
    /// A varint within [0, max].
    uint64_t Count(const char* what, uint64_t max) {
        // Taken before the read, so that the error points at the start of the number and not
        // behind it.
        const uint64_t at = Offset();
        const uint64_t v = Varint(what);
        if (v > max)
            FailAt(at, std::string(what) + ": " + std::to_string(v) + " is more than " +
                           std::to_string(max));
        // A refused number comes back as 0, so a loop that counts up to it does not run.
        return Ok() ? v : 0;
    }
    uint32_t U32(const char* what) {
        if (!Need(4, what)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(m_Bytes[m_At++])) << (8 * i);
        return v;
    }
    float Float(const char* what) { return std::bit_cast<float>(U32(what)); }
    double Double(const char* what) {
        // Two statements fix the order of the reads; within one expression the compiler could
        // choose it.
        const uint64_t low = U32(what);
        const uint64_t high = U32(what);
        return std::bit_cast<double>(low | high << 32);
    }
    std::string Text(const char* what) {
        const uint64_t at = Offset();
        const uint64_t size = Varint(what);
        if (!Ok()) return {};
        // Compared with what is left instead of adding size to m_At, since a huge announced size
        // could wrap the sum.
        if (size > m_Bytes.size() - m_At) {
            FailAt(at, std::string(what) + ": " + std::to_string(size) +
                           " bytes announced, the block holds " +
                           std::to_string(m_Bytes.size() - m_At));
            return {};
        }
        std::string out(m_Bytes.substr(m_At, size));
        m_At += size;
        return out;
    }
    bool Flag(const char* what) {
        const uint64_t at = Offset();
        const uint8_t b = Byte(what);
        // Other values are refused rather than taken as true, so a misplaced field shows up early.
        if (b > 1) FailAt(at, std::string(what) + ": " + std::to_string(b) + " is not 0 or 1");
        return b == 1;
    }

private:
    bool Need(size_t n, const char* what) {
        if (m_Failed) return false;
        // m_At stays at or below the size, because each read asks here before it advances; the
        // subtraction cannot wrap.
        if (m_Bytes.size() - m_At >= n) return true;
        Fail(std::string(what) + ": the block ends inside it");
        return false;
    }

    std::string_view m_Bytes;
    uint64_t m_Base;
    size_t m_At = 0;
    bool m_Failed = false;
    ReadError m_Error;
};

void ReadHeader(Cursor& c, Header& h) {
    // A loose upper bound for the counts. Nothing is reserved from them, and the loops stop at the
    // first failed read, so a false count ends when the block does.
    const uint64_t room = kMaxBytes;
    h.build = c.Text("build");
    const uint64_t files = c.Count("content file count", room);
    for (uint64_t i = 0; i < files && c.Ok(); ++i) {
        ContentStamp s;
        s.path = c.Text("content path");
        s.size = c.Varint("content size");
        s.hash = static_cast<uint64_t>(c.U32("content hash")) |
                 static_cast<uint64_t>(c.U32("content hash")) << 32;
        h.content.push_back(std::move(s));
    }
    h.seed = static_cast<uint32_t>(c.Count("seed", UINT32_MAX));
    h.scene = c.Text("scene");
    h.editor = c.Flag("editor");
    h.remoteConfig = c.Text("remote config");
    // Sizes from 0 to 65536 are taken, which also makes the cast to int lossless.
    h.windowWidth = static_cast<int>(c.Count("window width", 1 << 16));
    h.windowHeight = static_cast<int>(c.Count("window height", 1 << 16));
    const uint64_t rows = c.Count("store row count", room);
    for (uint64_t i = 0; i < rows && c.Ok(); ++i) {
        engine::PrefStore::Row r;
        r.key = c.Text("store key");
        r.kind = c.Text("store kind");
        r.type = c.Byte("store value type");
        r.integer = c.Signed("store integer");
        r.real = c.Double("store float");
        r.text = c.Text("store text");
        h.prefs.push_back(std::move(r));
    }
    h.device.OperatingSystem = c.Text("device system");
    h.device.Model = c.Text("device model");
    h.device.Type = c.Text("device type");
    h.device.Name = c.Text("device name");
    h.device.UniqueIdentifier = c.Text("device identifier");
    h.device.SystemMemoryMB = c.Signed("device memory");
}

/// Reads one record of a block after the header into `r`; a bad one fails the cursor.
void ReadRecord(Cursor& c, Replay& r, bool& started, int64_t& lastTicks) {
    // Kept for messages about the record as a whole; at + 1 is the byte after the tag, and at + 2
    // the one after that.
    const uint64_t at = c.Offset();
    const uint8_t tag = c.Byte("record");
    if (!c.Ok()) return;
    // The end record must be the last in the file, across blocks too, because `r` carries over
    // from one block to the next.
    if (r.end) return c.FailAt(at, "a record after the end record");
    // The returned reference holds only until the next event is added, as the timeline may then
    // move.
    auto event = [&](EventKind kind) -> Event& {
        r.timeline.push_back({});
        r.timeline.back().kind = kind;
        return r.timeline.back();
    };
    switch (tag) {
        case kStart:
            if (started) return c.FailAt(at, "a second start record");
            started = true;
            event(EventKind::Start);
            return;
        case kStep: {
            if (!started) return c.FailAt(at, "a step before the start record");
            // Steps are stored as the difference from the step before, the first one from 0:
            // lengths of 100, 100 and 105 ticks are read as 100, 0 and 5.
            const int64_t delta = c.Signed("step");
            if (!c.Ok()) return;
            // Added with a check, so that no value read can overflow the sum.
            int64_t ticks = 0;
            const bool sums = !__builtin_add_overflow(lastTicks, delta, &ticks);
            if (!sums || ticks < 0 || ticks > kMaxStepTicks)
                return c.FailAt(at, "a step of " + (sums ? std::to_string(ticks) : "far more") +
                                        " ticks (0 to 1 s are possible)");
            // The caller owns lastTicks, so the differences run on across block borders.
            lastTicks = ticks;
            event(EventKind::Step).ticks = ticks;
            ++r.steps;
            return;
        }
        case kInput: {
            const uint8_t kind = c.Byte("input kind");
            // Tested before the cast, so the enum holds a kind up to TouchEnd; a kind added behind
            // it is refused until this bound moves.
            if (kind > static_cast<uint8_t>(engine::InputEvent::Kind::TouchEnd))
                return c.FailAt(at + 1, "input of kind " + std::to_string(kind));
            engine::InputEvent e;
            e.kind = static_cast<engine::InputEvent::Kind>(kind);
            const int64_t code = c.Signed("input code");
            const bool key = !HasPosition(e.kind);
            // A key's code must lie in 0 to kKeyCount - 1, while the other kinds may use the whole
            // int range, negative values included.
            if (code < (key ? 0 : INT32_MIN) || code > (key ? engine::kKeyCount - 1 : INT32_MAX))
                return c.FailAt(at + 2, "input code " + std::to_string(code));
            e.code = static_cast<int>(code);
            if (!key) {
                e.position.x = c.Float("input x");
                e.position.y = c.Float("input y");
            }
            // If a field above failed, this event holds zeros, but it is lost with the whole
            // replay when Parse sees the failure.
            event(EventKind::Input).input = e;
            return;
        }
        case kScreen: {
            // Both are read before the event is added, in the order AppendScreen writes them.
            const int w = static_cast<int>(c.Count("screen width", 1 << 16));
            const int h = static_cast<int>(c.Count("screen height", 1 << 16));
            Event& e = event(EventKind::Screen);
            e.width = w;
            e.height = h;
            return;
        }
        case kPause:
            event(EventKind::Pause).paused = c.Flag("pause");
            return;
        case kNote: {
            const uint8_t level = c.Byte("note level");
            if (level > static_cast<uint8_t>(engine::LogLevel::Error))
                return c.FailAt(at + 1, "note of level " + std::to_string(level));
            std::string text = c.Text("note");
            Event& e = event(EventKind::Note);
            e.level = static_cast<engine::LogLevel>(level);
            e.text = std::move(text);
            return;
        }
        case kOriginal: {
            std::string path = c.Text("original path");
            std::string bytes = c.Text("original bytes");
            // Originals are kept by path, outside the timeline, and a path may have only one. Ok
            // is asked first so that a truncated record is reported as truncated and not as a
            // duplicate.
            if (c.Ok() && !r.originals.emplace(path, std::move(bytes)).second)
                return c.FailAt(at, "a second original of '" + path + "'");
            return;
        }
        case kEdit: {
            std::string path = c.Text("edit path");
            std::string bytes = c.Text("edit bytes");
            Event& e = event(EventKind::Edit);
            // An edit uses the event's text for the path and its bytes for the content.
            e.text = std::move(path);
            e.bytes = std::move(bytes);
            return;
        }
        case kDelivery: {
            engine::Deliveries::Record d;
            d.id = c.Varint("delivery id");
            // The bound keeps the frame from turning negative in the cast.
            d.frame = static_cast<int64_t>(c.Count("delivery frame", INT64_MAX));
            d.onTime = c.Flag("delivery on time");
            d.kind = c.Text("delivery kind");
            d.subject = c.Text("delivery subject");
            d.content = c.Text("delivery content");
            // Kept by id, outside the timeline; an id may appear once in the whole file.
            if (c.Ok() && !r.deliveries.emplace(d.id, d).second)
                return c.FailAt(at, "a second delivery " + std::to_string(d.id));
            return;
        }
        case kAnswer: {
            Answer a;
            const uint8_t kind = c.Byte("answer kind");
            if (kind > static_cast<uint8_t>(AnswerKind::SoundDevice))
                return c.FailAt(at + 1, "answer of kind " + std::to_string(kind));
            a.kind = static_cast<AnswerKind>(kind);
            // Which fields follow depends on the kind, in step with AppendAnswer.
            if (a.kind == AnswerKind::WallClock) {
                a.wallClockMs = c.Signed("wall clock");
            } else if (a.kind == AnswerKind::UrlOpen) {
                a.ok = c.Flag("url opened");
            } else {
                a.present = c.Flag("sound device present");
                a.ok = c.Flag("sound device opened");
                a.why = c.Text("sound device");
            }
            // Answers form a list of their own in file order, so a cut made by the end record does
            // not shorten it.
            r.answers.push_back(std::move(a));
            return;
        }
        case kEnd: {
            const uint8_t kind = c.Byte("end kind");
            if (kind > static_cast<uint8_t>(EndKind::CutAtBound))
                return c.FailAt(at + 1, "end of kind " + std::to_string(kind));
            const int64_t kept = static_cast<int64_t>(c.Count("kept steps", INT64_MAX));
            // Needed before the cut below: a failed count reads as 0, which would otherwise mean
            // keeping no step.
            if (!c.Ok()) return;
            if (kept > r.steps)
                return c.FailAt(at + 2, "keeps " + std::to_string(kept) + " steps of " +
                                            std::to_string(r.steps));
            r.end = static_cast<EndKind>(kind);
            if (kept < r.steps) {
                // The steps past the cut go, with what came after the last kept one.
                int64_t seen = 0;
                size_t cut = 0;
                // Stops just behind the last kept step. With Start, Step, Input, Step, Note and
                // one step kept, cut becomes 2 and Start and Step remain; with none kept the
                // timeline is emptied, Start included.
                while (cut < r.timeline.size() && seen < kept)
                    if (r.timeline[cut++].kind == EventKind::Step) ++seen;
                r.timeline.resize(cut);
                r.steps = kept;
            }
            return;
        }
        case kHeader:
            return c.FailAt(at, "a second header record");
        default:
            return c.FailAt(at, "a record of kind " + std::to_string(tag));
    }
}

}  // namespace

uint32_t Crc32(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // Starting from all ones and inverting at the end is the standard CRC-32: the text "123456789"
    // gives 0xCBF43926, and no bytes at all give 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void AppendFileStart(std::string& out) {
    out.append(kMagic);
    PutU32(out, kFormatVersion);
}

void AppendBlock(std::string& out, std::string_view payload) {
    // The length has 32 bits, so a payload must stay below 4 GiB. It may hold several records, but
    // each must be whole, since the reader does not carry one over into the next block.
    PutU32(out, static_cast<uint32_t>(payload.size()));
    PutU32(out, Crc32(payload.data(), payload.size()));
    out.append(payload);
}

void AppendHeader(std::string& out, const Header& h) {
    // The header must be alone in the first block: Parse refuses anything behind it there, and a
    // second header later on.
    out += static_cast<char>(kHeader);
    PutText(out, h.build);
    PutVarint(out, h.content.size());
    for (const ContentStamp& s : h.content) {
        PutText(out, s.path);
        PutVarint(out, s.size);
        PutU32(out, static_cast<uint32_t>(s.hash));
        PutU32(out, static_cast<uint32_t>(s.hash >> 32));
    }
    PutVarint(out, h.seed);
    PutText(out, h.scene);
    out += static_cast<char>(h.editor ? 1 : 0);
    PutText(out, h.remoteConfig);
    // A negative size would become a huge number here and be refused on reading.
    PutVarint(out, static_cast<uint64_t>(h.windowWidth));
    PutVarint(out, static_cast<uint64_t>(h.windowHeight));
    PutVarint(out, h.prefs.size());
    for (const engine::PrefStore::Row& r : h.prefs) {
        PutText(out, r.key);
        PutText(out, r.kind);
        out += static_cast<char>(r.type);
        PutSigned(out, r.integer);
        PutDouble(out, r.real);
        PutText(out, r.text);
    }
    PutText(out, h.device.OperatingSystem);
    PutText(out, h.device.Model);
    PutText(out, h.device.Type);
    PutText(out, h.device.Name);
    PutText(out, h.device.UniqueIdentifier);
    PutSigned(out, h.device.SystemMemoryMB);
}

void AppendStart(std::string& out) {
    out += static_cast<char>(kStart);
}

void AppendStep(std::string& out, engine::Ticks delta) {
    out += static_cast<char>(kStep);
    // The caller passes the difference from the previous step, not the step's own length; the
    // running sum must stay within 0 to kMaxStepTicks for the file to be read.
    PutSigned(out, delta);
}

void AppendInput(std::string& out, const engine::InputEvent& e) {
    out += static_cast<char>(kInput);
    out += static_cast<char>(e.kind);
    // Signed, because codes of inputs other than keys may be negative.
    PutSigned(out, e.code);
    if (HasPosition(e.kind)) {
        PutFloat(out, e.position.x);
        PutFloat(out, e.position.y);
    }
}

void AppendScreen(std::string& out, int width, int height) {
    out += static_cast<char>(kScreen);
    PutVarint(out, static_cast<uint64_t>(width));
    PutVarint(out, static_cast<uint64_t>(height));
}

void AppendPause(std::string& out, bool paused) {
    out += static_cast<char>(kPause);
    out += static_cast<char>(paused ? 1 : 0);
}

void AppendNote(std::string& out, engine::LogLevel level, std::string_view text) {
    out += static_cast<char>(kNote);
    out += static_cast<char>(level);
    PutText(out, text);
}

void AppendOriginal(std::string& out, std::string_view path, std::string_view bytes) {
    out += static_cast<char>(kOriginal);
    PutText(out, path);
    PutText(out, bytes);
}

void AppendEdit(std::string& out, std::string_view path, std::string_view bytes) {
    out += static_cast<char>(kEdit);
    PutText(out, path);
    PutText(out, bytes);
}

void AppendDelivery(std::string& out, const engine::Deliveries::Record& d) {
    out += static_cast<char>(kDelivery);
    PutVarint(out, d.id);
    // Must not be negative: the cast would put it above the reader's limit.
    PutVarint(out, static_cast<uint64_t>(d.frame));
    out += static_cast<char>(d.onTime ? 1 : 0);
    PutText(out, d.kind);
    PutText(out, d.subject);
    PutText(out, d.content);
}

void AppendAnswer(std::string& out, const Answer& a) {
    out += static_cast<char>(kAnswer);
    out += static_cast<char>(a.kind);
    // The url itself is not stored, only whether it opened; a clock reading carries no flags at
    // all.
    if (a.kind == AnswerKind::WallClock) {
        PutSigned(out, a.wallClockMs);
    } else if (a.kind == AnswerKind::UrlOpen) {
        out += static_cast<char>(a.ok ? 1 : 0);
    } else {
        out += static_cast<char>(a.present ? 1 : 0);
        out += static_cast<char>(a.ok ? 1 : 0);
        PutText(out, a.why);
    }
}

void AppendEnd(std::string& out, EndKind kind, int64_t keptSteps) {
    out += static_cast<char>(kEnd);
    out += static_cast<char>(kind);
    // Must not exceed the number of steps written before it, or the reader refuses the file. A
    // smaller number tells it to drop the later steps.
    PutVarint(out, static_cast<uint64_t>(keptSteps));
}

ReadResult Parse(std::string_view bytes) {
    ReadResult result;
    auto fail = [&](uint64_t offset, std::string what) {
        result.error = {offset, std::move(what)};
        return result;
    };
    if (bytes.size() > kMaxBytes)
        return fail(kMaxBytes, "the file is larger than the " + std::to_string(kMaxBytes >> 20) +
                                   " MiB a replay holds");
    // The length test also covers the four version bytes read just below.
    if (bytes.size() < kFileHead || bytes.substr(0, kMagic.size()) != kMagic)
        return fail(0, "not a replay file");
    uint32_t version = 0;
    for (int i = 0; i < 4; ++i)
        version |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[kMagic.size() + i])) << (8 * i);
    if (version != kFormatVersion)
        return fail(kMagic.size(), "format version " + std::to_string(version) +
                                       ", this build reads " + std::to_string(kFormatVersion));

    Replay r;
    bool haveHeader = false, started = false;
    // Like `started`, kept outside the loop, because records depend on those in earlier blocks.
    int64_t lastTicks = 0;
    size_t at = kFileHead;
    while (at < bytes.size()) {
        if (bytes.size() - at < kBlockHead) return fail(at, "cut short inside a block's head");
        Cursor head(bytes.substr(at, kBlockHead), at);
        const uint32_t length = head.U32("block length");
        const uint32_t crc = head.U32("block check");
        const size_t payloadAt = at + kBlockHead;
        // Subtracting is sound because the head was just found to fit; adding the length to the
        // offset is avoided.
        if (length > bytes.size() - payloadAt)
            return fail(at, "cut short: a block of " + std::to_string(length) + " bytes, " +
                                std::to_string(bytes.size() - payloadAt) + " left in the file");
        const std::string_view payload = bytes.substr(payloadAt, length);
        // Checked before any field is decoded, so damaged bytes are reported as damage and not as
        // some odd record.
        if (Crc32(payload.data(), payload.size()) != crc)
            return fail(at, "damaged: the block's check does not match its " +
                                std::to_string(length) + " bytes");
        Cursor c(payload, payloadAt);
        if (!haveHeader) {
            // The tag is consumed here, so ReadHeader starts at the build text.
            if (c.Byte("header") != kHeader)
                return fail(payloadAt, "the first block holds no header");
            ReadHeader(c, r.header);
            if (c.Ok() && !c.AtEnd()) c.Fail("more after the header in its block");
            if (!c.Ok()) return fail(c.Error().offset, c.Error().what);
            haveHeader = true;
        }
        // A block may hold any number of records, even none, but the last one must end exactly
        // where the block does.
        while (c.Ok() && !c.AtEnd())
            ReadRecord(c, r, started, lastTicks);
        if (!c.Ok()) return fail(c.Error().offset, c.Error().what);
        at = payloadAt + length;
    }
    // Reached by a file that ends right after its version.
    if (!haveHeader) return fail(at, "no header");
    // Set only on success. A file that stops at a block border without an end record also arrives
    // here, with r.end unset.
    result.replay = std::move(r);
    return result;
}

}  // namespace replay
