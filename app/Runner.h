#pragma once
// Runs the game: builds the world, loads the first scene, steps frames until a stop condition or
// a quit, and prints the one-line summary.
//
// One run frame: the stop conditions (--frames, --seconds on the run's clock; --levels on the
// level ends so far), the script's actions due by the end of the frame, the bot's look at the
// scene, then the world's frame. While a script has the application paused the run's clock goes
// on and the world is not stepped.

#include <cstdint>
#include <string>

#include "app/GameHost.h"
#include "app/Options.h"
#include "app/Script.h"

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

/// The options' input script (none when no --script was given); false after printing the line
/// that does not parse.
bool LoadRunScript(const RunOptions& options, ParsedScript& script);

/// The exit code: 0 after a run, 1 when the scene cannot be loaded or content validation fails,
/// 2 for unusable arguments (a script that does not parse, a folder that cannot be used).
int RunGame(const RunOptions& options, RunSummary* summary = nullptr);
