/*
 * Records a running session: it takes a snapshot of the host's state as the file's header, then
 * turns what reaches the game from outside into records, in the order it comes. Begin hooks the
 * recorder into the log, the input service, the deliveries and the outside answers, and the game
 * loop reports scenes, steps, pauses and edits. Each event is encoded into the one shared scratch
 * string and passed through Put to the ReplayWriter, so recording belongs to a single thread. The
 * first record that does not fit ends the recording through Cut, and the destructor unhooks and
 * closes the file.
 */
#include "app/replay/SessionRecorder.h"

#include <thread>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/GameHost.h"
#include "app/replay/ContentManifest.h"
#include "engine/core/World.h"
#include "engine/platform/BuildId.h"
#include "engine/prefs/PrefStore.h"

namespace fs = std::filesystem;

namespace replay {

namespace {
// Edited compares its path with this byte for byte, so it has the same content-relative form.
constexpr std::string_view kSettingsFile = "resources/GameSettings.json";
}

/// Keeps the log lines written on the main thread while the input sources run. Lines of other
/// threads are never the input sources'; everything else here is the main thread's alone.
struct SessionRecorder::NoteSink final : engine::LogSink {
    void Write(engine::LogLevel level, std::string_view text) override {
        // The thread is checked first, so other threads never read the plain fields open and
        // recorder.
        if (std::this_thread::get_id() != main || !open || !recorder) return;
        recorder->m_Scratch.clear();
        AppendNote(recorder->m_Scratch, level, text);
        recorder->Put();
    }
    // Taken where the sink is constructed, so Begin has to run on the main thread.
    const std::thread::id main = std::this_thread::get_id();
    SessionRecorder* recorder = nullptr;
    bool open = false;
};

SessionRecorder::SessionRecorder(GameHost& host, fs::path file)
    : m_Host(host), m_File(std::move(file)) {}

std::unique_ptr<SessionRecorder> SessionRecorder::Begin(GameHost& host, const fs::path& file,
                                                        const SessionOptions& options,
                                                        std::string& error) {
    engine::World& world = host.World();
    Header header;
    header.build = engine::BuildId();
    auto manifest = ReadManifest(options.contentDir, error);
    if (!manifest) return nullptr;
    header.content = std::move(*manifest);
    header.seed = options.seed;
    header.scene = options.scene;
    header.editor = options.editor;
    header.remoteConfig = host.RemoteConfigSource();
    // The starting size goes into the header; later changes arrive through ScreenSizeSet.
    header.windowWidth = host.Input().ScreenWidth();
    header.windowHeight = host.Input().ScreenHeight();
    header.prefs = host.Prefs().Rows();
    header.device = engine::DeviceInfoOf(world);

    std::string head;
    AppendFileStart(head);
    std::string headerRecord;
    AppendHeader(headerRecord, header);
    AppendBlock(head, headerRecord);

    std::unique_ptr<SessionRecorder> r(new SessionRecorder(host, file));
    r->m_Writer = ReplayWriter::Create(file, head, error);
    if (!r->m_Writer) return nullptr;
    SessionRecorder* self = r.get();
    // The hooks are set only once m_Writer exists, because each of them ends in Put, which appends
    // to it.
    r->m_Answers = std::make_unique<RecordedAnswers>(world, [self](const Answer& a) {
        self->m_Scratch.clear();
        AppendAnswer(self->m_Scratch, a);
        self->Put();
    });
    world.Deliveries().SetObserver([self](const engine::Deliveries::Record& d) {
        self->m_Scratch.clear();
        AppendDelivery(self->m_Scratch, d);
        self->Put();
    });
    host.Input().SetObserver(self);
    r->m_Notes = std::make_shared<NoteSink>();
    r->m_Notes->recorder = self;
    world.GetLog().AddSink(r->m_Notes);
    return r;
}

SessionRecorder::~SessionRecorder() {
    engine::World& world = m_Host.World();
    // Everything that could append is unhooked before the end record, which has to be the last
    // one.
    world.GetLog().RemoveSink(m_Notes);
    m_Notes->recorder = nullptr;
    world.Deliveries().SetObserver(nullptr);
    m_Host.Input().SetObserver(nullptr);
    if (!m_Cut) {
        m_Scratch.clear();
        AppendEnd(m_Scratch, EndKind::Closed, m_Steps);
        m_Writer->AppendLast(m_Scratch);
    }
    m_Writer.reset();
    // The answers stand-ins go last: the quit hooks, which ran before, may have asked them.
    m_Answers.reset();
}

void SessionRecorder::SceneLoading() {
    m_Scratch.clear();
    AppendStart(m_Scratch);
    Put();
}

void SessionRecorder::BeginStep(engine::Ticks ticks) {
    m_Scratch.clear();
    // Stored as the change in length: after a step of 160 ticks, one of 170 is written as 10.
    AppendStep(m_Scratch, ticks - m_LastTicks);
    m_LastTicks = ticks;
    m_Stepping = true;
    // Counted before Put, since Cut takes a running step off the count again.
    ++m_Steps;
    Put();
}

void SessionRecorder::EndStep() {
    m_Stepping = false;
    if (m_Cut) return;
    m_Writer->FrameDone();
    if (!m_WriteWarned && m_Writer->WriteFailed()) {
        m_WriteWarned = true;
        m_Host.World().GetLog().Warning("Replay: cannot write '" + m_File.string() + "': " +
                                        m_Writer->WriteFailure() + "; the session is not kept");
    }
}

void SessionRecorder::Paused(bool paused) {
    m_Scratch.clear();
    AppendPause(m_Scratch, paused);
    Put();
}

void SessionRecorder::Edited(std::string_view path, std::string_view original,
                             std::string_view bytes) {
    // A replay is sent to others: it keeps no password or delivery secret of the kit's settings,
    // and the masked file loads and validates as the file does.
    auto kept = [&](std::string_view text) {
        return path == kSettingsFile ? GameSettings::MaskSecrets(std::string(text))
                                     : std::string(text);
    };
    // An empty original writes no record; otherwise it goes in ahead of the edit that replaces it.
    if (!original.empty()) {
        m_Scratch.clear();
        AppendOriginal(m_Scratch, path, kept(original));
        Put();
    }
    m_Scratch.clear();
    AppendEdit(m_Scratch, path, kept(bytes));
    Put();
}

void SessionRecorder::Injected(const engine::InputEvent& event) {
    // Input injected during a step comes from the frame itself, and replaying that frame produces
    // it again.
    if (m_Stepping) return;
    m_Scratch.clear();
    AppendInput(m_Scratch, event);
    Put();
}

void SessionRecorder::ScreenSizeSet(int width, int height) {
    if (m_Stepping) return;
    m_Scratch.clear();
    AppendScreen(m_Scratch, width, height);
    Put();
}

void SessionRecorder::Put() {
    // Once cut, even a record small enough to fit is dropped, or the timeline would have a hole.
    if (m_Cut || m_Writer->Append(m_Scratch)) return;
    Cut();
}

void SessionRecorder::Cut() {
    // Set first, because the warning below can come back through NoteSink to Put, which must then
    // return at once.
    m_Cut = true;
    // The frame running now is not whole in the file: the replay stops before it.
    const int64_t kept = m_Stepping ? m_Steps - 1 : m_Steps;
    // If step 101 is running when the room ends, 100 steps are kept; between frames, all 101 are.
    std::string end;
    AppendEnd(end, EndKind::CutAtBound, kept);
    m_Writer->AppendLast(end);
    m_Writer->Flush();
    m_Host.World().GetLog().Warning("Replay: the session is longer than a replay keeps (" +
                                    std::to_string(kMaxBytes >> 20) + " MiB); '" + m_File.string() +
                                    "' holds its first " + std::to_string(kept) + " frames");
}

SessionRecorder::InputSourcesRun::InputSourcesRun(SessionRecorder* recorder)
    : m_Recorder(recorder) {
    // A null recorder means nothing is recorded. Runs must not nest: the inner one's end would
    // shut out the outer one's notes.
    if (m_Recorder) m_Recorder->m_Notes->open = true;
}

SessionRecorder::InputSourcesRun::~InputSourcesRun() {
    if (m_Recorder) m_Recorder->m_Notes->open = false;
}

}  // namespace replay
