#pragma once
// Command-line options of the discwalk executable.

#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    bool headless = false;
    bool demo = false;
    bool editor = false;
    std::string contentDir;
    std::string dataDir;
    std::string scene = "Game";
    std::string logOut;
    uint32_t seed = 0;
    int fps = 60;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    /// Stop after this many level ends, won or lost.
    std::optional<int> levels;
    std::string script;
    bool autoplay = false;
    bool validateContent = false;
};

/// Parses argv; on --help or an error prints to the terminal and returns the exit code to use.
std::optional<int> ParseOptions(int argc, char** argv, RunOptions& out);
