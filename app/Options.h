#pragma once
// Command-line options of the discwalk executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// A picture of the window at game time `seconds`, written as a PNG.
struct Screenshot {
    double seconds = 0;
    std::string file;
};

struct RunOptions {
    bool headless = false;
    bool demo = false;
    bool editor = false;
    std::string contentDir;
    std::string dataDir;
    /// The first scene; empty is the mode's: the loading scene (which loads the game scene) in a
    /// window, the game scene headless, so that tests and tools time their runs from the level.
    std::string scene;
    std::string logOut;
    /// Every call reaching an analytics service client, one JSON object per line.
    std::string eventsOut;
    /// The remote-config values: a JSON file or an http(s) URL; replaces the settings' source.
    std::string remoteConfig;
    uint32_t seed = 0;
    int fps = 60;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    /// Stop after this many level ends, won or lost.
    std::optional<int> levels;
    std::string script;
    bool autoplay = false;
    bool validateContent = false;
    std::vector<Screenshot> screenshots;
    /// The replay to write (a window run writes `<data dir>/last.replay` without it).
    std::string record;
    /// The replay to play instead of a new session.
    std::string replay;
    int windowWidth = 540;
    int windowHeight = 960;
};

/// Parses argv; on --help or an error prints to the terminal and returns the exit code to use:
/// 0 after --help, 2 for any option that cannot be used.
std::optional<int> ParseOptions(int argc, char** argv, RunOptions& out);
