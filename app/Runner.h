#pragma once
// Runs the game, in every mode, through one frame loop. A run is put together from the options:
//
// - a clock: fixed 1/fps frames (headless) or the wall clock paced to the application's target
//   frame rate (window) (app/run/FrameClock.h);
// - input sources, in any combination: the window's events, a script (--script), the bot
//   (--autoplay), the live-tuning watcher (a window session: edits of the tuning, the settings
//   and the courses, app/live/); or a replay (--replay), which is the clock and the input at
//   once: the recorded frames with what came before each (app/replay/SessionReplay.h);
// - a presenter: none, offscreen (headless --screenshot) or the window (app/run/Presenter.h);
// - the first scene: --scene, else the loading scene in a window and the game scene headless;
// - stop conditions: --frames, --seconds (on the run's clock), --levels (level ends so far), a
//   quit (script, window closed, the game). A headless run with screenshots and no other stop
//   condition ends after its last screenshot.
//
// One run frame: the window's events, the stop conditions, the frame's length from the clock,
// the script's actions due by the end of the frame, then (unless paused) the bot's look at the
// scene, the world's frame, the screenshots due by the game's time, and the presenter's show.
// While the application is paused (a script's pause, the window out of focus or minimised) the
// run's clock goes on and the world is not stepped. The game sees only the world, so a picture
// never changes what happens.
//
// Every window session keeps its replay, <data dir>/last.replay or --record FILE (a headless run
// only with --record; a replay none): the recorder hears the run's input, pause notices, live
// edits, frames and deliveries (app/replay/SessionRecorder.h).
//
// On exit the quit hooks run once, the store closes with the world, and one summary line is
// printed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/GameHost.h"
#include "app/Options.h"
#include "app/run/Presenter.h"

struct RunSummary {
    int levelsWon = 0;
    int levelsLost = 0;
    /// Frames the world ran.
    int64_t frames = 0;
    /// The game's unscaled clock at the end.
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

/// "summary: levels won W, lost L, frames F, simulated S s, wall T s".
std::string FormatSummary(const RunSummary& summary);

/// Fills the world set-up from the options (data folder made, log sinks opened); false after
/// printing why when the folder or the log file cannot be used.
bool MakeHostSettings(const RunOptions& options, const std::filesystem::path& contentDir,
                      HostSettings& settings);

/// True when a window can be opened here (a display is set, or SDL is told where to draw).
bool HasDisplay();

class FrameClock;

/// What tests put into a run in place of the machine's.
struct RunHooks {
    /// Makes a window run's clock (default: the wall clock paced to the target frame rate).
    std::function<std::unique_ptr<FrameClock>()> windowClock;
    /// Called before each run frame with its number (from 1): a test edits files here.
    std::function<void(int64_t runFrame)> beforeFrame;
    /// The live-tuning watcher looks once before each frame, on the runner's thread, instead of
    /// on its worker every 250 ms.
    bool watcherByHand = false;
};

/// The exit code: 0 after a run, 1 when the scene cannot be loaded, content validation fails, a
/// window cannot be opened or a screenshot cannot be written or was due after the run ended, 2
/// for unusable arguments (a script
/// that does not parse, a folder that cannot be used, no display for a window run).
/// `presenters` makes the window or offscreen presenter; without it runs that need one fail.
int RunGame(const RunOptions& options, RunSummary* summary = nullptr,
            const PresenterFactory& presenters = {}, const RunHooks& hooks = {});
