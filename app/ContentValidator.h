#pragma once
// The content validator behind `discwalk --validate-content`.
//
// 1. Loads every scene, template and settings asset under the content folder, each in a fresh
//    world, and fails on any loader error; a loading scene's Loader must name a scene that exists.
// 2. Checks what the game relies on: the configuration's list lengths and references; per level
//    template, that `Count` equals its capsules, that it holds at most one fever spawner with an
//    item template, that its capsules are hovering bodies touching nothing at the start (nor
//    the discs' start), and that its only colliders are capsules and the spawner; in the game
//    scene, the references set in the scene, the three themes' scenery, the screens, the HUD's
//    "Input" button and the splash pool.
// 3. Lets the bot play every level from a fresh store and prints one line per level: its
//    capsules, whether it has a fever spawner, and the bot's time to finish it.
// Problems are printed as they are found; the result is 0 when there is none, else 1. Warnings
// (content that plays but should not ship, such as an empty General.GooglePlayId) are printed
// too and fail nothing.
//
// Each kind of check is a file of its own under app/validate/, opening with what it checks and
// what it refuses: LoadChecks (every file reads and loads), ValueChecks (an object's values),
// SettingsChecks (the settings assets, group by group), SceneChecks (the game scene), CourseChecks
// (each level template), GeometryChecks (where colliders stand, where birds fly),
// ReadabilityChecks (text against what is behind it) and PlayChecks (the bot plays every level).

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

struct LevelRun {
    int level = 0;
    std::string templateName;
    int capsules = 0;
    bool feverSpawner = false;
    bool won = false;
    /// Seconds from the level's start (the welcome tap) to its completion.
    double seconds = 0;
    /// Why it did not finish; empty when won.
    std::string failure;
    int taps = 0;
};

struct ValidationOptions {
    std::filesystem::path contentDir;
    uint32_t seed = 0;
    int fps = 60;
    /// A level the bot has not finished in this many simulated seconds fails.
    double levelTimeout = 300;
    /// Part 3 (the bot plays every level); the first two parts always run.
    bool playLevels = true;
};

/// Plays level `level` (1-based) alone from a fresh store with the bot; the data folder is a new
/// temporary one.
LevelRun PlayLevelWithBot(const ValidationOptions& options, int level);

/// Runs all three parts, printing to `out`; returns the problems found.
std::vector<std::string> ValidateContent(const ValidationOptions& options, std::ostream& out);

/// The exit code of --validate-content: 0 when clean, 1 on any problem.
int ValidateContent(const std::filesystem::path& contentDir, uint32_t seed, int fps);
