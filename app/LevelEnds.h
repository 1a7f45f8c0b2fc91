#pragma once
// LevelEnds: the level ends of a headless autoplay run (level, won or lost, the frame it ended
// in), as the play record that changes to the engine must keep. The run is the one of
// `discwalk --headless --autoplay --levels N` from a new data folder: the bot looks before each
// frame, then the world steps one fixed frame.
//
// Text form, one end per line: "<level> <won|lost> <frame>"; '#' starts a comment line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct LevelEnd {
    int level = 0;
    bool won = false;
    /// The world's frame count in the frame the level ended.
    int64_t frame = 0;
    bool operator==(const LevelEnd&) const = default;
};

class GameHost;

/// Plays `levels` level ends with the bot on the content, with a new player in `dataDir` (which
/// must exist and be empty). Stops early, with what it has, if the game stops ending levels.
/// `loaded`, when given, is called once the game scene is loaded, before the first frame (a tool
/// may watch the run from there, as long as it changes nothing).
std::vector<LevelEnd> PlayLevelEnds(const std::filesystem::path& contentDir,
                                    const std::filesystem::path& dataDir, int levels,
                                    uint32_t seed = 0, int fps = 60,
                                    const std::function<void(GameHost&)>& loaded = {});

std::string FormatLevelEnds(const std::vector<LevelEnd>& ends);
/// nullopt when a line is not an end.
std::optional<std::vector<LevelEnd>> ParseLevelEnds(const std::string& text);
