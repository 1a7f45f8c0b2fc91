#pragma once
// SessionReplay: plays a recorded session again, frame for frame (app/replay/ReplayFile.h).
//
// - Open reads the file (a regular file of at most kMaxBytes; never a FIFO or a device) and
//   refuses it with one line: a file that is not a whole replay (with the offset of the first
//   wrong byte), one made by another build, one made with other content (naming what differs).
//   A file that stops before its end record (the session crashed or was killed) plays what it
//   holds, and Note() says so.
// - The run is put together as the session's was: its seed, first scene, editor flag,
//   remote-config source and screen size; on the content the session started with (the content
//   folder itself, or a copy of it holding the live-tuned files as they were at the start); in a
//   new data folder (the one given, which must hold no store yet, or a temporary one) whose store
//   starts with the session's rows.
// - Attach sets the world up before anything loads: the session's device, its outside answers
//   (app/replay/OutsideAnswers.h), and its deliveries, each handed over at its recorded frame
//   with what arrived then (engine/core/Deliveries.h); nothing is fetched or downloaded.
// - Then, frame by frame: ApplyInput gives the world what came before the next frame (input,
//   screen sizes, pause notices, the input sources' log lines, live edits through TuningEdits),
//   and TakeStep the frame's length. The replay is over once no frame is left.
// - A delivery the replay expects that is not the recorded one (another kind or subject) means
//   the game went another way than the session: one error line says so, and it is never handed
//   over.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/replay/OutsideAnswers.h"
#include "app/replay/ReplayFile.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceInfo.h"

class GameHost;
class TempFolder;
class TuningEdits;

namespace replay {

class SessionReplay {
public:
    /// Reads and checks `file` against this build and `contentDir`, and picks the data folder
    /// (`dataDir`, or a temporary one when empty); null with `error` set to one line.
    static std::unique_ptr<SessionReplay> Open(const std::filesystem::path& file,
                                               const std::filesystem::path& contentDir,
                                               const std::filesystem::path& dataDir,
                                               std::string& error);
    ~SessionReplay();
    SessionReplay(const SessionReplay&) = delete;
    SessionReplay& operator=(const SessionReplay&) = delete;

    const Header& Recorded() const { return m_Replay.header; }
    const std::filesystem::path& ContentDir() const { return m_ContentDir; }
    const std::filesystem::path& DataDir() const { return m_DataDir; }
    /// A line to show before the run (a replay that stops before its end); empty when none.
    const std::string& Note() const { return m_Note; }
    int64_t Steps() const { return m_Replay.steps; }

    /// Sets `host`'s world up as the session's was; after the presenter is made, before the
    /// first scene loads. The world refers to the replay from then on: it must go first.
    void Attach(GameHost& host);
    /// Gives the world what came before the first scene's load.
    void BeforeFirstScene();
    /// Gives the world what came before the next frame.
    void ApplyInput();
    /// The next frame's length (after ApplyInput).
    engine::Ticks TakeStep();
    bool Finished() const { return m_StepsTaken >= m_Replay.steps; }
    /// Gives the world what came after the last frame (a pause before the window closed).
    void AfterLastStep() { ApplyInput(); }

private:
    SessionReplay() = default;
    void Apply(const Event& event);
    const engine::Deliveries::Record* RecordOf(engine::Deliveries::Id id,
                                               const engine::Deliveries::Expected& expected);

    Replay m_Replay;
    std::filesystem::path m_ContentDir;
    std::filesystem::path m_DataDir;
    std::unique_ptr<TempFolder> m_ContentCopy;
    std::unique_ptr<TempFolder> m_DataFolder;
    std::string m_Note;

    GameHost* m_Host = nullptr;
    engine::DeviceInfo m_Device;
    std::unique_ptr<ReplayedAnswers> m_Answers;
    std::unique_ptr<TuningEdits> m_Edits;
    size_t m_Next = 0;
    int64_t m_StepsTaken = 0;
    bool m_Diverged = false;
};

}  // namespace replay
