#pragma once
// SessionRecorder: keeps the replay of a running session (app/replay/ReplayFile.h): the header
// as the session starts, then everything that reaches the game from outside, in the order it
// comes.
//
// - It hears for itself: every injection the input service accepts and every screen size
//   (engine/input/Input.h), every hand-over of outside work with what arrived
//   (engine/core/Deliveries.h), and the outside answers (app/replay/OutsideAnswers.h).
// - The runner tells it what only the runner sees: the first scene's load (SceneLoading), each
//   frame of the world (BeginStep before it, EndStep after), the pause notices it sends, the
//   live-tuned files it applies (Edited), and when the input sources run (their log lines, a
//   script's failed click, are kept as notes: InputSourcesRun).
// - Input heard while the world runs a frame is not the player's and is not kept (nothing in
//   the game injects any).
// - A frame pays for encoding its records into a reused buffer and one copy into the writer's
//   memory (app/replay/ReplayWriter.h); the writer's worker writes the file.
// - A session longer than a replay holds keeps its first part, up to its last whole frame, says
//   so in one warning line, and records nothing more. A file that cannot be written says so in
//   one warning line; the game plays on.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/replay/OutsideAnswers.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

class GameHost;

namespace replay {

/// What the header cannot read from the world: the options that change play.
struct SessionOptions {
    std::filesystem::path contentDir;
    uint32_t seed = 0;
    std::string scene;
    bool editor = false;
};

class SessionRecorder final : public engine::InputObserver {
public:
    /// Starts the replay `file` (replacing it) for the session about to load its first scene in
    /// `host`; null with `error` set when the file or the content folder cannot be used. Call it
    /// once the presenter is made (its sound device is wrapped) and before the first scene.
    static std::unique_ptr<SessionRecorder> Begin(GameHost& host, const std::filesystem::path& file,
                                                  const SessionOptions& options,
                                                  std::string& error);
    /// Ends the file: what came after the last frame, then the end record.
    ~SessionRecorder() override;

    /// The first scene loads next.
    void SceneLoading();
    void BeginStep(engine::Ticks ticks);
    void EndStep();
    /// The application's pause notice the runner sends (focus, a script's pause).
    void Paused(bool paused);
    /// A live-tuned file applied or refused between frames: its new bytes, and the bytes it had
    /// at the session's start the first time it changes.
    void Edited(std::string_view path, std::string_view original, std::string_view bytes);
    /// Marks the time the input sources run: log lines they write in it are kept as notes.
    class InputSourcesRun {
    public:
        explicit InputSourcesRun(SessionRecorder* recorder);
        ~InputSourcesRun();

    private:
        SessionRecorder* m_Recorder;
    };

    const std::filesystem::path& File() const { return m_File; }
    /// Steps recorded (whole frames).
    int64_t Steps() const { return m_Steps; }

private:
    struct NoteSink;
    SessionRecorder(GameHost& host, std::filesystem::path file);

    void Injected(const engine::InputEvent& event) override;
    void ScreenSizeSet(int width, int height) override;
    /// Appends m_Scratch as one record; past the bound, cuts the replay.
    void Put();
    void Cut();

    GameHost& m_Host;
    std::filesystem::path m_File;
    std::unique_ptr<ReplayWriter> m_Writer;
    std::unique_ptr<RecordedAnswers> m_Answers;
    std::shared_ptr<NoteSink> m_Notes;
    std::string m_Scratch;
    engine::Ticks m_LastTicks = 0;
    int64_t m_Steps = 0;
    bool m_Stepping = false;
    bool m_Cut = false;
    bool m_WriteWarned = false;
};

}  // namespace replay
