#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AutoPlay.h"
#include "app/ContentValidator.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "app/live/TuningEdits.h"
#include "app/live/TuningWatcher.h"
#include "app/replay/SessionRecorder.h"
#include "app/replay/SessionReplay.h"
#include "app/run/FrameClock.h"
#include "app/run/LoadFailureScreen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace fs = std::filesystem;

std::string FormatSummary(const RunSummary& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "summary: levels won %d, lost %d, frames %lld, simulated %.3f s, wall %.3f s",
                  s.levelsWon, s.levelsLost, static_cast<long long>(s.frames), s.simulatedSeconds,
                  s.wallSeconds);
    return line;
}

bool MakeHostSettings(const RunOptions& o, const fs::path& contentDir, HostSettings& settings) {
    settings.contentDir = contentDir;
    settings.dataDir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
    if (settings.dataDir.empty()) {
        std::fprintf(stderr,
                     "discwalk: no data folder: neither XDG_DATA_HOME nor HOME is set; give one "
                     "with --data-dir\n");
        return false;
    }
    settings.seed = o.seed;
    settings.editor = o.editor;
    settings.deliverEvents = true;
    std::error_code ec;
    fs::create_directories(settings.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "discwalk: cannot create the data folder '%s': %s\n",
                     settings.dataDir.c_str(), ec.message().c_str());
        return false;
    }
    settings.sinks.push_back(std::make_shared<engine::StderrSink>());
    if (!o.logOut.empty()) {
        // A run's log holds that run only.
        auto file = std::make_shared<engine::FileSink>(o.logOut, engine::LineFile::Mode::Replace);
        if (!file->IsOpen()) {
            std::string why;
            file->Close(why);
            std::fprintf(stderr, "discwalk: cannot write the log file '%s': %s\n", o.logOut.c_str(),
                         why.c_str());
            return false;
        }
        settings.sinks.push_back(file);
    }
    if (!o.eventsOut.empty()) {
        // The runner holds the file, so that it learns, once the world is gone, whether every
        // line was written (the delivery's writer hands lines over until the world's end).
        settings.eventsFile =
            std::make_shared<engine::LineFile>(o.eventsOut, engine::LineFile::Mode::Replace);
        if (!settings.eventsFile->Opened()) {
            std::string why;
            settings.eventsFile->Close(why);
            std::fprintf(stderr, "discwalk: cannot write the events file '%s': %s\n",
                         o.eventsOut.c_str(), why.c_str());
            return false;
        }
        settings.eventsOut = o.eventsOut;
    }
    if (!o.remoteConfig.empty()) settings.remoteConfig = o.remoteConfig;
    return true;
}

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

namespace {

/// The screenshots still to take, in time order.
class ShotList {
public:
    explicit ShotList(std::vector<Screenshot> shots) : m_Shots(std::move(shots)) {
        std::stable_sort(
            m_Shots.begin(), m_Shots.end(),
            [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
    }
    bool Done() const { return m_Next >= m_Shots.size(); }
    /// Takes every shot due by the game time `now`; false when one could not be written. Times
    /// compare as clock ticks, as --seconds does, so a shot at the stop time is the last frame's.
    bool TakeDue(engine::Ticks now, Presenter& presenter) {
        bool ok = true;
        for (; !Done() && now >= engine::TicksFromSeconds(m_Shots[m_Next].seconds); ++m_Next)
            if (!presenter.SaveScreenshot(m_Shots[m_Next].file)) {
                std::fprintf(stderr, "discwalk: cannot write the screenshot '%s'\n",
                             m_Shots[m_Next].file.c_str());
                ok = false;
            }
        return ok;
    }

    /// Says which shots the run ended before; false when there was one.
    bool ReportMissed(double ended) const {
        for (size_t i = m_Next; i < m_Shots.size(); ++i)
            std::fprintf(stderr,
                         "discwalk: the screenshot '%s' at %.3f s was not taken: the run ended "
                         "at %.3f s\n",
                         m_Shots[i].file.c_str(), m_Shots[i].seconds, ended);
        return Done();
    }

private:
    std::vector<Screenshot> m_Shots;
    size_t m_Next = 0;
};

/// The run itself, from the world's making to its end.
/// `replayed`, when given, sets the world up and outlives it.
int PlayRun(const RunOptions& o, const HostSettings& settings, ParsedScript script,
            const LastErrorLine& lastError, RunSummary* summaryOut,
            const PresenterFactory& presenters, const RunHooks& hooks,
            replay::SessionReplay* replayed);

}  // namespace

int RunGame(const RunOptions& given, RunSummary* summaryOut, const PresenterFactory& presenters,
            const RunHooks& hooks) {
    RunOptions o = given;
    fs::path contentDir = o.contentDir.empty() ? DefaultContentDir() : fs::path(o.contentDir);
    if (!fs::is_directory(contentDir / "scenes")) {
        std::fprintf(stderr, "discwalk: '%s' is not a content folder (no scenes/ in it)\n",
                     contentDir.c_str());
        return 2;
    }
    if (o.validateContent) return ValidateContent(contentDir, o.seed, o.fps);

    const bool window = !o.headless;
    if (window && !HasDisplay()) {
        std::fprintf(stderr,
                     "discwalk: no display to open a window on (DISPLAY is not set); run "
                     "'discwalk --headless' to play without one\n");
        return 2;
    }

    // A replay is the session's run again: its options, its content, a new data folder.
    std::unique_ptr<replay::SessionReplay> replayed;
    if (!o.replay.empty()) {
        std::string error;
        replayed = replay::SessionReplay::Open(o.replay, contentDir, o.dataDir, error);
        if (!replayed) {
            std::fprintf(stderr, "discwalk: %s\n", error.c_str());
            return 2;
        }
        if (!replayed->Note().empty())
            std::fprintf(stderr, "discwalk: %s\n", replayed->Note().c_str());
        const replay::Header& h = replayed->Recorded();
        o.seed = h.seed;
        o.scene = h.scene;
        o.editor = h.editor;
        o.windowWidth = h.windowWidth;
        o.windowHeight = h.windowHeight;
        o.dataDir = replayed->DataDir().string();
        contentDir = replayed->ContentDir();
    }

    // A script that does not parse stops the run before anything starts.
    ParsedScript script;
    if (!o.script.empty()) {
        script = LoadScript(o.script);
        if (script.error) {
            std::fprintf(stderr, "discwalk: script '%s': %s\n", o.script.c_str(),
                         script.error->ToString().c_str());
            return 2;
        }
    }

    HostSettings settings;
    if (!MakeHostSettings(o, contentDir, settings)) return 2;
    settings.headless = !window;
    if (replayed) {
        settings.remoteConfig = replayed->Recorded().remoteConfig;
        // The session's analytics events were delivered when it played; a replay reaches no
        // service, so a bug report never counts its player twice.
        settings.deliverEvents = false;
    }
    auto lastError = std::make_shared<LastErrorLine>();
    settings.sinks.push_back(lastError);
    int exitCode = PlayRun(o, settings, std::move(script), *lastError, summaryOut, presenters,
                           hooks, replayed.get());
    // After the world is gone, so that their last lines are in: a file cut short fails the run.
    std::string why;
    if (settings.eventsFile && !settings.eventsFile->Close(why)) {
        std::fprintf(stderr, "discwalk: cannot write the events file '%s': %s\n",
                     o.eventsOut.c_str(), why.c_str());
        exitCode = 1;
    }
    for (const auto& sink : settings.sinks)
        if (auto file = std::dynamic_pointer_cast<engine::FileSink>(sink);
            file && !file->Close(why)) {
            std::fprintf(stderr, "discwalk: cannot write the log file '%s': %s\n", o.logOut.c_str(),
                         why.c_str());
            exitCode = 1;
        }
    return exitCode;
}

namespace {

int PlayRun(const RunOptions& o, const HostSettings& settings, ParsedScript script,
            const LastErrorLine& lastError, RunSummary* summaryOut,
            const PresenterFactory& presenters, const RunHooks& hooks,
            replay::SessionReplay* replayed) {
    const bool window = !o.headless;
    const fs::path& contentDir = settings.contentDir;
    GameHost host(settings);
    engine::World& world = host.World();
    // The screen the game and the input see is the same in every mode; a window may resize it.
    host.Input().SetScreenSize(o.windowWidth, o.windowHeight);

    std::unique_ptr<Presenter> presenter;
    if (window || !o.screenshots.empty()) {
        std::string error = "this build cannot draw";
        if (presenters) presenter = presenters(host, o, window, error);
        if (!presenter) {
            std::fprintf(stderr, "discwalk: no %s: %s\n", window ? "window" : "offscreen frame",
                         error.c_str());
            return 1;
        }
    }
    std::unique_ptr<FrameClock> clock;
    if (replayed) {
        clock = std::make_unique<RecordedClock>([&] { return replayed->TakeStep(); }, window);
    } else if (window && hooks.windowClock) {
        clock = hooks.windowClock();
    } else if (window) {
        // No target (-1) is as fast as the display shows frames: its refresh rate, 60 when it
        // does not say.
        const int display = presenter->RefreshRate() > 0 ? presenter->RefreshRate() : 60;
        clock = std::make_unique<PacedClock>([&world, display] {
            const int target = world.App().TargetFrameRate();
            return target > 0 ? target : display;
        });
    } else {
        clock = std::make_unique<FixedClock>(o.fps);
    }
    // On the fixed clock a background load, a fetch or a download reaches the game in the frame
    // it began, whatever the threads and the network do, so a run repeats frame for frame.
    world.SetWaitForDeliveries(!window);

    const std::string scene = o.demo             ? "Demo"
                              : !o.scene.empty() ? o.scene
                              : window           ? "Loading"
                                                 : "Game";
    // Every window session keeps its replay, a headless run when asked; a replay is none.
    std::unique_ptr<replay::SessionRecorder> recorder;
    if (!replayed && (window || !o.record.empty())) {
        const fs::path file =
            o.record.empty() ? settings.dataDir / "last.replay" : fs::path(o.record);
        std::string error;
        recorder = replay::SessionRecorder::Begin(host, file, {contentDir, o.seed, scene, o.editor},
                                                  error);
        if (!recorder && !o.record.empty()) {
            std::fprintf(stderr, "discwalk: --record: %s\n", error.c_str());
            return 2;
        }
        if (!recorder) world.GetLog().Warning("Replay: " + error + "; this session is not kept");
    }
    if (replayed) replayed->Attach(host);
    // Live tuning: a window session takes the edits made on disk while it plays.
    std::unique_ptr<TuningEdits> edits;
    std::unique_ptr<TuningWatcher> watcher;
    if (window && !replayed) {
        edits = std::make_unique<TuningEdits>(host);
        watcher = std::make_unique<TuningWatcher>(contentDir, !hooks.watcherByHand);
    }
    auto notifyPause = [&](bool paused) {
        if (recorder) recorder->Paused(paused);
        world.NotifyPause(paused);
    };

    LevelTally tally;
    ScriptPlayer player(host, std::move(script.actions), notifyPause);
    std::unique_ptr<AutoPlay> bot;
    if (o.autoplay) bot = std::make_unique<AutoPlay>(host);
    ShotList shots(o.screenshots);

    if (recorder) recorder->SceneLoading();
    if (replayed) replayed->BeforeFirstScene();
    if (!host.LoadScene(scene)) {
        std::fprintf(stderr, "discwalk: the scene '%s' could not be loaded\n", scene.c_str());
        return 1;
    }

    std::optional<int64_t> maxFrames = o.frames;
    std::optional<double> maxSeconds = o.seconds;
    if (o.demo && !maxFrames && !maxSeconds && !o.levels) maxSeconds = 3.0;
    // A plain value: GCC 12 misreads an optional here as maybe uninitialised.
    const bool timed = maxSeconds.has_value();
    const engine::Ticks maxTicks = timed ? engine::TicksFromSeconds(*maxSeconds) : 0;
    // (A replay ends with its last frame.)
    const bool untilLastShot =
        !replayed && !window && !maxFrames && !timed && !o.levels && !shots.Done();

    // The run's clock goes on while the application is paused; the game's does not.
    engine::Ticks runTime = 0;
    int64_t runFrames = 0;
    bool windowPaused = false;
    int exitCode = 0;
    RunSummary summary;
    auto wallStart = std::chrono::steady_clock::now();
    while (!world.App().QuitRequested()) {
        if (presenter && !presenter->PumpEvents()) break;
        if (maxFrames && runFrames >= *maxFrames) break;
        if (timed && runTime >= maxTicks) break;
        if (o.levels && tally.Ended() >= *o.levels) break;
        if (untilLastShot && shots.Done()) break;
        if (replayed && replayed->Finished()) break;

        // Focus loss and minimising pause the game as a script's pause does (a replay's pauses
        // are the session's).
        if (!replayed && presenter && presenter->WantsPause() != windowPaused) {
            windowPaused = !windowPaused;
            if (!player.Paused()) notifyPause(windowPaused);
            if (!windowPaused) clock->Restart();
        }
        if (windowPaused) {
            presenter->Idle();
            continue;
        }

        if (hooks.beforeFrame) hooks.beforeFrame(runFrames + 1);
        const engine::Ticks frame = clock->NextFrame();
        runTime += frame;
        ++runFrames;
        {
            replay::SessionRecorder::InputSourcesRun sources(recorder.get());
            player.ApplyDue(runTime);
        }
        if (world.App().QuitRequested()) break;
        // The clock paces these frames; the world waits.
        if (player.Paused()) continue;
        if (bot) {
            replay::SessionRecorder::InputSourcesRun sources(recorder.get());
            bot->BeforeFrame();
        }
        if (watcher) {
            if (hooks.watcherByHand) watcher->Look();
            for (const TuningWatcher::Change& change : watcher->Take()) {
                if (recorder) recorder->Edited(change.path, change.original, change.bytes);
                edits->Apply(change.path, change.bytes);
            }
        }
        if (recorder) recorder->BeginStep(frame);
        host.Step(frame);
        if (recorder) recorder->EndStep();
        ++summary.frames;
        // A scene that fails to load after the start (the loading scene's background load) ends
        // the run as a first scene that fails does; a window shows why until it is closed.
        const std::vector<std::string> failed = world.TakeFailedSceneLoads();
        for (const std::string& name : failed)
            std::fprintf(stderr, "discwalk: the scene '%s' could not be loaded\n", name.c_str());
        if (!failed.empty()) {
            exitCode = 1;
            if (!window) break;
            ShowLoadFailure(world, failed.back(), lastError.Text());
        }
        if (presenter) {
            if (!shots.TakeDue(world.GetTime().UnscaledTimeTicks(), *presenter)) exitCode = 1;
            presenter->Present();
        }
    }
    if (replayed) replayed->AfterLastStep();
    host.NotifyQuit();
    // After the quit hooks, which may still ask the recorded answers.
    recorder.reset();
    if (!shots.ReportMissed(world.GetTime().UnscaledTime())) exitCode = 1;
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.simulatedSeconds = engine::SecondsFromTicks(world.GetTime().UnscaledTimeTicks());
    summary.levelsWon = tally.Won();
    summary.levelsLost = tally.Lost();
    presenter.reset();

    std::printf("%s\n", FormatSummary(summary).c_str());
    std::fflush(stdout);
    if (summaryOut) *summaryOut = summary;
    return exitCode;
}

}  // namespace
