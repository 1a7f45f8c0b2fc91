#pragma once
// Settings checks: the settings assets as the game reads them, one group at a time.
//
// GameConfig (resources/GameConfig.json), loaded in a fresh world:
// - its lists: each as long as the gameplay needs (GameConfig::ShortLists), and each theme's
//   active and next-colour materials set;
// - GamePlay: RotateSpeed, the birds' start speed and FeverModeDuration above 0,
//   ScreenTransitionDuration not below 0 (a screen may close at once); DiscDistance above 0.4
//   and not above the rest gap, so that a fever run leaves the pair as wide as the courses
//   expect; the birds' end speed above their start speed;
// - any error line logged while it loads.
// Refused as "GameConfig: <group>.<field> <what>"; a missing GameConfig as
// "resources/GameConfig.json: no GameConfig".
//
// GameSettings (resources/GameSettings.json), the kit's settings asset:
// - General.GooglePlayId: a warning when empty, since "Rate now" then opens no store page;
// - the members that point the analytics delivery at the services (AnalyticsDeliveryProblems:
//   the keys' forms, the URLs, the custom-dimension lists within GameAnalytics' limits),
//   refused as "GameSettings: <member> ...", never showing a key's value.
//
// A new check of a settings value goes into its group's function in SettingsChecks.cpp; a group
// not checked yet (of GameConfig or of the kit's GameSettings) gets a function of its own there,
// called from CheckSettings in the order the lines should appear.

#include <string>
#include <vector>

struct ValidationOptions;
class Report;
class GameConfig;
class GameSettings;

/// The checks of one GameConfig, or of one GameSettings (an edited copy checked in the running
/// game before it replaces the live one).
void CheckGameConfig(const GameConfig& config, Report& report);
void CheckGameSettings(const GameSettings& settings, Report& report);

/// Returns the level templates' paths, one per level entry of the configuration (empty where an
/// entry names none), for the course checks.
std::vector<std::string> CheckSettings(const ValidationOptions& options, Report& report);
