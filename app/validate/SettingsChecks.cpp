/*
 * Judges the two settings assets and turns each bad value into a report line. CheckSettings makes
 * a scratch host, fetches each asset through its Instance call and hands it to the same public
 * check that can also judge an edited copy. Below that, one function handles one group, and the
 * order of the calls is the order of the lines. The level paths are gathered only when there is a
 * GameConfig; otherwise the result is empty.
 */
#include "app/validate/SettingsChecks.h"

#include "_ZantrelSDK_Slim/settings/DeliverySettings.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/ContentValidator.h"
#include "app/validate/Report.h"
#include "app/validate/ScratchHost.h"
#include "engine/scene/Template.h"
#include "game/config/GameConfig.h"
#include "game/gameplay/eventHandler.h"

namespace {

void CheckLists(const GameConfig& config, Report& report) {
    for (const std::string& s : config.ShortLists())
        report.Problem("GameConfig: " + s);
}

void CheckGamePlay(const GamePlayVariablesEditor& g, Report& report) {
    for (int theme = 0; theme < GameConfig::k_ThemeCount; ++theme) {
        // Indexes past the list's end are skipped, as reading them would be out of bounds; lists
        // that are too short are left to CheckLists. With two entries, only themes 0 and 1 are
        // looked at.
        if (theme < static_cast<int>(g.ThemeActiveMaterial.size()) && !g.ThemeActiveMaterial[theme])
            report.Problem("GameConfig: ThemeActiveMaterial[" + std::to_string(theme) +
                           "] is empty");
        if (theme < static_cast<int>(g.ThemeNextColorMaterial.size()) &&
            !g.ThemeNextColorMaterial[theme])
            report.Problem("GameConfig: ThemeNextColorMaterial[" + std::to_string(theme) +
                           "] is empty");
    }
    // Speeds and durations the game needs above 0; the fever items' spin may be 0 (they stand
    // still) and the screens' hold too (they close at once: the level reset then cuts their
    // closing short, as the screens allow).
    auto above = [&](float value, const char* field) {
        // Written as !(value > 0) and not as value <= 0, so that NaN, which fails every
        // comparison, is refused too.
        if (!(value > 0))
            report.Problem(std::string("GameConfig: GamePlay.") + field + " must be above 0");
    };
    above(float(g.RotateSpeed), "RotateSpeed");
    above(float(g.BirdMovementRandomStartSpeed), "BirdMovementRandomStartSpeed");
    above(g.FeverModeDuration, "FeverModeDuration");
    if (g.ScreenTransitionDuration < 0)
        report.Problem("GameConfig: GamePlay.ScreenTransitionDuration must not be below 0");
    if (g.DiscDistance <= 0.4f)
        report.Problem("GameConfig: GamePlay.DiscDistance must be above 0.4");
    // The slack of 1e-4 lets a distance meant to equal the rest gap pass despite float rounding.
    if (g.DiscDistance > eventHandler::k_RestGap + 1e-4f)
        report.Problem("GameConfig: GamePlay.DiscDistance above the rest gap " +
                       std::to_string(eventHandler::k_RestGap) +
                       ": a fever run would leave the pair narrower than the courses expect");
    // Equal speeds are refused as well as reversed ones.
    if (g.BirdMovementRandomEndSpeed <= g.BirdMovementRandomStartSpeed)
        report.Problem(
            "GameConfig: GamePlay.BirdMovementRandomEndSpeed must be above the start speed");
}

void CheckGeneral(const GeneralEditor& g, Report& report) {
    if (g.GooglePlayId.empty())
        report.Warning(
            "GameSettings: General.GooglePlayId is empty: \"Rate now\" opens no store page");
}

void CheckAnalytics(const GameSettings& settings, Report& report) {
    for (const std::string& p : AnalyticsDeliveryProblems(settings))
        report.Problem(p);
}

std::vector<std::string> LevelTemplatePaths(const GameConfig& config) {
    std::vector<std::string> paths;
    // An entry without a template still adds an empty string, so a path's position stays its
    // level's entry number. A list shorter than k_LevelCount just ends the paths early.
    for (int entry = 0; entry < GameConfig::k_LevelCount; ++entry)
        if (entry < static_cast<int>(config.Levels.LevelList.size()))
            paths.push_back(config.Levels.LevelList[entry].LevelGO
                                ? config.Levels.LevelList[entry].LevelGO->Path()
                                : std::string());
    return paths;
}

}  // namespace

void CheckGameConfig(const GameConfig& config, Report& report) {
    CheckLists(config, report);
    CheckGamePlay(config.GamePlay, report);
}

void CheckGameSettings(const GameSettings& settings, Report& report) {
    CheckGeneral(settings.General, report);
    CheckAnalytics(settings, report);
}

std::vector<std::string> CheckSettings(const ValidationOptions& options, Report& report) {
    // Made before the Instance calls, because ProblemsFromLog below reads the errors this host's
    // log has taken.
    ScratchHost h(options);
    std::vector<std::string> levels;
    if (GameConfig* config = GameConfig::Instance()) {
        CheckGameConfig(*config, report);
        levels = LevelTemplatePaths(*config);
        report.ProblemsFromLog(h, "GameConfig");
    } else {
        report.Problem("resources/GameConfig.json: no GameConfig");
    }
    if (GameSettings* settings = SingletonAsset<GameSettings>::Instance()) {
        CheckGameSettings(*settings, report);
    } else {
        report.Problem("resources/GameSettings.json: no GameSettings");
    }
    return levels;
}
