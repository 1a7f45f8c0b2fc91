#pragma once
// A replay file: everything a session took from outside the game, in the order it came, so that
// a replay plays the session again frame for frame (app/replay/SessionReplay.h).
//
// Layout (numbers little-endian):
//   "DWREPLAY", the format version (4 bytes), then blocks. A block is its payload's length (4
//   bytes), the CRC-32 of the payload (4 bytes) and the payload: whole records, never part of
//   one. The first block holds the header record alone.
// A record is a tag byte and its fields. Whole numbers are LEB128 varints (signed ones zigzag),
// floats their 4 bytes, texts and byte strings a varint length and the bytes.
//   header    the build, the content folder's files, the seed, the options that change play,
//             the store's rows and the device as the session found them
//   start     the first scene loads here: what came before belongs to the set-up
//   step      one frame of the world: its length in ticks, as the change from the last step's
//   input     an injection the input service accepted (engine/input/Input.h)
//   screen    the screen size it was given
//   pause     the application's pause notice, on or off
//   note      a log line an input source wrote between frames (a script's click that failed)
//   original  a live-tuned file's bytes as the session started with them (once per file)
//   edit      a live-tuned file's new bytes, taken between frames
//   delivery  a hand-over of outside work (engine/core/Deliveries.h): id, frame, on time, kind,
//             subject and what arrived
//   answer    what an outside call said: the wall clock, the URL opener, the sound device
//   end       how the recording ended: with the session, or cut at its size bound after the
//             steps it keeps
// Everything before a step belongs to it, in the order it came; deliveries and answers are looked
// up by their id and their order.
//
// Reading checks every length, count and value against the bytes there are: a damaged or cut
// file is refused with the offset of the first byte that is wrong, never read past its end. A
// file that ends after a whole block but before its end record is a session that stopped without
// closing (a crash, a kill): it reads, and says so.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Deliveries.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/prefs/PrefStore.h"

namespace replay {

inline constexpr std::string_view kMagic = "DWREPLAY";
inline constexpr uint32_t kFormatVersion = 1;
/// The most a replay keeps, and the largest file a replay reads.
inline constexpr uint64_t kMaxBytes = 32u << 20;
/// The longest step a replay file may give: no clock of the game makes longer ones.
inline constexpr engine::Ticks kMaxStepTicks = engine::kTicksPerSecond;

/// One file of the content folder as the session found it.
struct ContentStamp {
    std::string path;  // content-relative, '/'-separated
    uint64_t size = 0;
    uint64_t hash = 0;  // FNV-1a of the bytes
};

struct Header {
    std::string build;
    std::vector<ContentStamp> content;
    uint32_t seed = 0;
    /// The first scene.
    std::string scene;
    bool editor = false;
    /// The remote-config source the session's client read, as it was given to it; empty when
    /// there was no client.
    std::string remoteConfig;
    int windowWidth = 0;
    int windowHeight = 0;
    std::vector<engine::PrefStore::Row> prefs;
    engine::DeviceInfo device;
};

enum class EventKind : uint8_t { Start, Step, Input, Screen, Pause, Note, Edit };

/// One thing of the timeline, applied in order; a Step runs a frame.
struct Event {
    EventKind kind = EventKind::Step;
    engine::Ticks ticks = 0;                          // Step
    engine::InputEvent input;                         // Input
    int width = 0, height = 0;                        // Screen
    bool paused = false;                              // Pause
    engine::LogLevel level = engine::LogLevel::Info;  // Note
    std::string text;   // Note: the line; Edit: the file's content-relative path
    std::string bytes;  // Edit
};

enum class AnswerKind : uint8_t { WallClock, UrlOpen, SoundDevice };

/// What one outside call said.
struct Answer {
    AnswerKind kind = AnswerKind::WallClock;
    int64_t wallClockMs = 0;  // WallClock: milliseconds of the local reading since 1970
    bool ok = false;          // UrlOpen: handed on; SoundDevice: opened
    bool present = false;     // SoundDevice: there was a device to open
    std::string why;          // SoundDevice: why it did not open
};

enum class EndKind : uint8_t { Closed, CutAtBound };

struct Replay {
    Header header;
    std::vector<Event> timeline;
    /// Live-tuned files' bytes at the session's start, by path.
    std::map<std::string, std::string> originals;
    std::map<engine::Deliveries::Id, engine::Deliveries::Record> deliveries;
    std::vector<Answer> answers;
    /// Absent when the file stopped before its end record (a crash).
    std::optional<EndKind> end;
    int64_t steps = 0;
};

struct ReadError {
    uint64_t offset = 0;
    std::string what;
};

/// The replay `bytes` hold, or the first thing wrong with them.
struct ReadResult {
    std::optional<Replay> replay;
    ReadError error;
};
ReadResult Parse(std::string_view bytes);

// Writing: each record appended to `out` whole; blocks framed round runs of records.

/// "DWREPLAY" and the version.
void AppendFileStart(std::string& out);
/// A block round `payload`.
void AppendBlock(std::string& out, std::string_view payload);
/// CRC-32 (IEEE); pure, so a crash handler may call it.
uint32_t Crc32(const void* data, size_t size);

void AppendHeader(std::string& out, const Header& header);
void AppendStart(std::string& out);
void AppendStep(std::string& out, engine::Ticks delta);
void AppendInput(std::string& out, const engine::InputEvent& event);
void AppendScreen(std::string& out, int width, int height);
void AppendPause(std::string& out, bool paused);
void AppendNote(std::string& out, engine::LogLevel level, std::string_view text);
void AppendOriginal(std::string& out, std::string_view path, std::string_view bytes);
void AppendEdit(std::string& out, std::string_view path, std::string_view bytes);
void AppendDelivery(std::string& out, const engine::Deliveries::Record& record);
void AppendAnswer(std::string& out, const Answer& answer);
/// `keptSteps`: for a cut, how many steps the replay plays (the rest of the file is dropped).
void AppendEnd(std::string& out, EndKind kind, int64_t keptSteps);

}  // namespace replay
