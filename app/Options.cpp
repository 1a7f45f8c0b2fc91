#include "app/Options.h"

#include <CLI/CLI.hpp>

std::optional<int> ParseOptions(int argc, char** argv, RunOptions& o) {
    CLI::App app{"Disc Walk"};
    app.add_flag("--headless", o.headless, "Run without a window, on a fixed frame time");
    app.add_flag("--demo", o.demo, "Run the short start-up demo scene and exit");
    app.add_flag("--editor", o.editor, "Report the editor flag as set");
    app.add_option("--content-dir", o.contentDir, "Content folder (default: the shipped one)");
    app.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default: $XDG_DATA_HOME/discwalk)");
    app.add_option("--scene", o.scene, "Scene to start with")->capture_default_str();
    app.add_option("--log-out", o.logOut, "Write every log line as '<level>: <text>' to FILE");
    app.add_option("--events-out", o.eventsOut,
                   "Write every call that reaches an analytics service to FILE, one JSON object "
                   "per line");
    app.add_option("--remote-config", o.remoteConfig,
                   "Take the remote-config values from SOURCE: a JSON file or an http(s) URL");
    app.add_option("--seed", o.seed, "Random seed")->capture_default_str();
    app.add_option("--fps", o.fps, "Frames per second of a headless run")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", o.seconds, "Stop after S simulated seconds")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--levels", o.levels, "Stop after N level ends, won or lost")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--script", o.script,
                   "Play the input script FILE: lines '<seconds> <action>', '#' comments");
    app.add_flag("--autoplay", o.autoplay, "Let the bot play");
    app.add_flag("--validate-content", o.validateContent,
                 "Check every scene, template and settings asset, let the bot play every level, "
                 "and exit 1 on any failure");
    std::vector<std::string> shots;
    app.add_option("--screenshot", shots,
                   "Save a PNG of the window at game time T: T:FILE (headless: drawn offscreen)");
    app.add_option("--window-size", o.windowWidth, "Window width in pixels")
        ->check(CLI::Range(160, 4096));
    try {
        app.parse(argc, argv);
        for (const std::string& s : shots) {
            size_t colon = s.find(':');
            double t = 0;
            size_t used = 0;
            try {
                t = colon == std::string::npos ? -1 : std::stod(s.substr(0, colon), &used);
            } catch (const std::exception&) {
                t = -1;
            }
            if (colon == std::string::npos || used != colon || t < 0 || colon + 1 == s.size())
                throw CLI::ValidationError("--screenshot", "'" + s + "' is not T:FILE");
            o.screenshots.push_back({t, s.substr(colon + 1)});
        }
        o.windowHeight = o.windowWidth * 16 / 9;
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return std::nullopt;
}
