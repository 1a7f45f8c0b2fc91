#pragma once
// TuningEdits: takes an edited content file into the running game, between frames, once the
// content validator's own checks of that file pass (app/validate/).
//
// - resources/GameConfig.json (the tuning) and resources/GameSettings.json (the kit's settings):
//   the file is read as its asset would be, apart from the live one, and checked (GameConfig: the
//   lists and the GamePlay values, SettingsChecks.h; any error line the read logs). Passed, every
//   value of the live asset is replaced at once, and GameConfig's listeners hear of it (the pair
//   swings at the new speed from the next frame). What the game read once at start (the log
//   switch, the service ids) stays until the next launch.
// - levels/*.json (the courses): read as a template and checked as the validator checks a course
//   (CourseChecks.h), on a copy made inactive in the running world, so none of its hooks run,
//   and destroyed again. Passed, the template's description is replaced: the course plays the
//   new one from its next load.
// - One info line names the file taken. A file that does not parse or fails a check is refused:
//   one error line per problem, with the validator's text, and the old values stay; nothing of
//   a refused file is applied. Warnings of the checks are warning lines and refuse nothing.
//
// The same bytes give the same outcome and the same lines in a replay, which takes each
// recorded edit through here again.

#include <string>
#include <string_view>

class GameHost;

class TuningEdits {
public:
    explicit TuningEdits(GameHost& host) : m_Host(host) {}

    /// Whether the content-relative `path` is a file live tuning takes.
    static bool Takes(std::string_view path);
    /// Checks `bytes` as the new content of `path` and takes them; false when refused.
    bool Apply(const std::string& path, std::string_view bytes);

private:
    GameHost& m_Host;
};
