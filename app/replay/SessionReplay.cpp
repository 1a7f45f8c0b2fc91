/*
 * Turns a recorded file into a run that can be played again, in two phases. Open does what can be
 * refused: it reads, parses and checks the file, prepares the content and data folders, and gives
 * up with one error line at the first failure. Once Attach has bound the result to a host,
 * BeforeFirstScene, ApplyInput and TakeStep move one shared cursor, m_Next, forward through the
 * timeline, so they must be called in the order the session ran. Deliveries do not use the cursor:
 * the world asks for them by id through RecordOf.
 */
#include "app/replay/SessionReplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/GameHost.h"
#include "app/live/TuningEdits.h"
#include "app/replay/ContentManifest.h"
#include "app/validate/ScratchHost.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/BuildId.h"
#include "engine/prefs/PrefStore.h"

namespace fs = std::filesystem;

namespace replay {

namespace {

/// The file's bytes: a regular file of at most kMaxBytes, opened without waiting on a FIFO.
bool ReadBounded(const fs::path& file, std::string& bytes, std::string& error) {
    // The type and size are then tested on this descriptor, not on the path, so the file that was
    // checked is the one that is read. O_NOCTTY keeps a terminal named by mistake from becoming
    // the process's controlling one.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = "not a regular file", ok = false;
    else if (static_cast<uint64_t>(st.st_size) > kMaxBytes)
        error = "larger than the " + std::to_string(kMaxBytes >> 20) + " MiB a replay holds",
        ok = false;
    char buffer[1 << 16];
    // A failed check above skips the loop but still reaches the close below.
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = std::strerror(errno), ok = false;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // The size from fstat is only a snapshot. Testing again after each chunk keeps a growing
        // file from adding more than one buffer (64 KiB) past the bound.
        if (bytes.size() > kMaxBytes) error = "it grew while being read", ok = false;
    }
    close(fd);
    return ok;
}

/// What differs between the content folder and the one the session started with. The live-tuned
/// files are not looked at: the replay holds them as they were (their passwords masked).
std::string ContentDifference(const Replay& r, const fs::path& contentDir, std::string& error) {
    // An empty result means either "no difference" or "could not read the folder", so Open looks
    // at error before the result.
    auto current = ReadManifest(contentDir, error);
    if (!current) return {};
    auto tuned = [&](const ContentStamp& s) { return r.originals.contains(s.path); };
    // Live-tuned files leave both lists; dropped from one side only, each would show up as a
    // difference.
    std::erase_if(*current, tuned);
    std::vector<ContentStamp> recorded = r.header.content;
    std::erase_if(recorded, tuned);
    return ManifestDifference(recorded, *current);
}

}  // namespace

std::unique_ptr<SessionReplay> SessionReplay::Open(const fs::path& file, const fs::path& contentDir,
                                                   const fs::path& dataDir, std::string& error) {
    const std::string named = "the replay '" + file.string() + "'";
    std::string bytes;
    if (!ReadBounded(file, bytes, error)) {
        error = "cannot read " + named + ": " + error;
        return nullptr;
    }
    ReadResult read = Parse(bytes);
    if (!read.replay) {
        error = named + " is damaged at byte " + std::to_string(read.error.offset) + ": " +
                read.error.what;
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SessionReplay> r(new SessionReplay());
    r->m_Replay = std::move(*read.replay);
    // Taken after the move, so h refers to the replay r owns and not to the emptied parse result.
    const Header& h = r->m_Replay.header;
    if (h.build != engine::BuildId()) {
        error = named + " was made by another build (" + h.build + "; this one is " +
                engine::BuildId() + ")";
        return nullptr;
    }
    const std::string differs = ContentDifference(r->m_Replay, contentDir, error);
    if (!error.empty()) {
        error = "cannot check " + named + ": " + error;
        return nullptr;
    }
    if (!differs.empty()) {
        error = named + " was made with other content: " + differs;
        return nullptr;
    }
    // Tested before any folder is made or copied. An empty dataDir skips the test, since a
    // temporary folder is made for it below.
    if (!dataDir.empty() && fs::exists(dataDir / "prefs.sqlite")) {
        error = "a replay plays into a new data folder; '" + dataDir.string() +
                "' holds a game's store already";
        return nullptr;
    }

    r->m_ContentDir = contentDir;
    // The filesystem calls below throw. Both temporary folders belong to r, so each early return
    // destroys them with it.
    try {
        if (!r->m_Replay.originals.empty()) {
            // Live-tuned files as the session started with them, the rest as they are.
            r->m_ContentCopy = std::make_unique<TempFolder>();
            r->m_ContentDir = r->m_ContentCopy->Path() / "content";
            fs::copy(contentDir, r->m_ContentDir, fs::copy_options::recursive);
            for (const auto& [path, original] : r->m_Replay.originals) {
                const fs::path rel(path);
                // These paths come from the replay file. An absolute one would replace
                // m_ContentDir in the join below, and ".." could climb out of the copy. Whole
                // components are compared: "ui/../../x" is refused, "a..b/x" is not.
                if (rel.empty() || !rel.is_relative() ||
                    std::find(rel.begin(), rel.end(), "..") != rel.end()) {
                    error = named + " is damaged: it names a file outside the content folder";
                    return nullptr;
                }
                const fs::path target = r->m_ContentDir / rel;
                // ContentDifference ignores live-tuned files, so one may be gone from the content
                // folder along with its parent folder.
                fs::create_directories(target.parent_path());
                std::ofstream(target, std::ios::binary | std::ios::trunc) << original;
            }
        }
        r->m_DataDir = dataDir;
        if (dataDir.empty()) {
            r->m_DataFolder = std::make_unique<TempFolder>();
            r->m_DataDir = r->m_DataFolder->Path();
        }
    } catch (const fs::filesystem_error& e) {
        error = "cannot set up " + named + ": " + e.what();
        return nullptr;
    }
    // No end record and a cut at the bound each get a note; another end kind leaves m_Note empty.
    if (!r->m_Replay.end)
        r->m_Note = named +
                    " stops without its end (the session did not close: a crash?); it "
                    "plays the " +
                    std::to_string(r->m_Replay.steps) + " frames it holds";
    else if (*r->m_Replay.end == EndKind::CutAtBound)
        r->m_Note = named + " holds the first " + std::to_string(r->m_Replay.steps) +
                    " frames of a longer session";
    return r;
}

// Defined here because the header only forward-declares TempFolder and TuningEdits, and unique_ptr
// needs the complete types to delete them.
SessionReplay::~SessionReplay() = default;

void SessionReplay::Attach(GameHost& host) {
    m_Host = &host;
    engine::World& world = host.World();
    const Header& h = m_Replay.header;
    host.Prefs().WriteRows(h.prefs);
    // The world is given the address of this member, and the delivery callback below captures
    // this, so the SessionReplay must stay in place while the world can still use them.
    m_Device = h.device;
    world.Services().Set<engine::DeviceInfo>(&m_Device);
    m_Answers = std::make_unique<ReplayedAnswers>(world, m_Replay.answers);
    world.Deliveries().SetReplay(
        [this](engine::Deliveries::Id id, const engine::Deliveries::Expected& e) {
            return RecordOf(id, e);
        });
    m_Edits = std::make_unique<TuningEdits>(host);
    host.Input().SetScreenSize(h.windowWidth, h.windowHeight);
}

const engine::Deliveries::Record* SessionReplay::RecordOf(
    engine::Deliveries::Id id, const engine::Deliveries::Expected& expected) {
    auto it = m_Replay.deliveries.find(id);
    // An id the session never recorded gives null without an error; only a record of another kind
    // or subject counts as going another way.
    if (it == m_Replay.deliveries.end()) return nullptr;
    const engine::Deliveries::Record& r = it->second;
    if (r.kind == expected.kind && r.subject == expected.subject) return &r;
    // One wrong turn tends to shift the deliveries after it, so only the first mismatch is logged;
    // later ones still return null.
    if (!m_Diverged) {
        m_Diverged = true;
        m_Host->World().GetLog().Error(
            "Replay: the game went another way than the session: delivery " + std::to_string(id) +
            " was a " + r.kind + " of '" + engine::EscapeControlCharacters(r.subject) +
            "', this run expects a " + expected.kind + " of '" +
            engine::EscapeControlCharacters(expected.subject) + "'");
    }
    return nullptr;
}

void SessionReplay::BeforeFirstScene() {
    const std::vector<Event>& t = m_Replay.timeline;
    // The timeline needs its Start mark: this loop does not stop at a Step.
    while (m_Next < t.size() && t[m_Next].kind != EventKind::Start)
        Apply(t[m_Next++]);
    // Steps over the Start mark, leaving the cursor on the first event after it.
    if (m_Next < t.size()) ++m_Next;
}

// Stops at the next Step without taking it, so a second call before TakeStep does nothing. After
// the last Step it runs to the end of the timeline, which is what AfterLastStep relies on.
void SessionReplay::ApplyInput() {
    const std::vector<Event>& t = m_Replay.timeline;
    while (m_Next < t.size() && t[m_Next].kind != EventKind::Step)
        Apply(t[m_Next++]);
}

// With Input, Step 16000000, Pause, Step 17000000 left, the first call replays the input and
// returns 16000000; the second sends the pause notice and returns 17000000. With no Step left it
// returns 0 and m_StepsTaken, which Finished compares, stays as it is.
engine::Ticks SessionReplay::TakeStep() {
    ApplyInput();
    if (m_Next >= m_Replay.timeline.size()) return 0;
    ++m_StepsTaken;
    return m_Replay.timeline[m_Next++].ticks;
}

void SessionReplay::Apply(const Event& e) {
    engine::World& world = m_Host->World();
    switch (e.kind) {
        case EventKind::Input:
            m_Host->Input().Replay(e.input);
            break;
        case EventKind::Screen:
            m_Host->Input().SetScreenSize(e.width, e.height);
            break;
        case EventKind::Pause:
            world.NotifyPause(e.paused);
            break;
        case EventKind::Note:
            world.GetLog().Write(e.level, e.text);
            break;
        case EventKind::Edit:
            m_Edits->Apply(e.text, e.bytes);
            break;
        // Marks for the cursor loops, with nothing to give the world.
        case EventKind::Start:
        case EventKind::Step:
            break;
    }
}

}  // namespace replay
