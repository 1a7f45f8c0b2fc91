/*
 * Declares the command line with CLI11, which writes most values straight into RunOptions and runs
 * the checks while it parses. Times and screenshots arrive as text and are converted afterwards
 * inside the same try block, so their errors end in the same message and exit code as CLI11's own.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "app/Script.h"
#include "engine/core/Log.h"
#include "engine/services/DesktopRemoteConfigClient.h"

namespace {

/// A scene is named as its file under scenes/ is: no folders, no way out of scenes/.
std::string SceneName(const std::string& name) {
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 name would be negative
    // there, and would be refused as control characters.
    const bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos &&
                       name != "." && name != ".." &&
                       std::none_of(name.begin(), name.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    // To CLI11 an empty string from a check means the value is accepted; other text is the error
    // message.
    return plain ? std::string() : "'" + name + "' is not a scene name (a file name under scenes/)";
}

}  // namespace

// Once an exit code is returned, o may be partly filled and should not be used for a run.
std::optional<int> ParseOptions(int argc, char** argv, RunOptions& o) {
    CLI::App app{"Disc Walk"};
    app.add_flag("--headless", o.headless, "Run without a window, on a fixed frame time");
    app.add_flag("--demo", o.demo, "Run the short start-up demo scene and exit");
    app.add_flag("--editor", o.editor, "Report the editor flag as set");
    app.add_option("--content-dir", o.contentDir, "Content folder (default: the shipped one)");
    app.add_option("--data-dir", o.dataDir,
                   "Persistent data folder (default: $XDG_DATA_HOME/discwalk)")
        ->check([](const std::string& dir) {
            // MakeHostSettings reads an empty dataDir as not given, so without this check an empty
            // argument would quietly select the default folder.
            return dir.empty() ? std::string("an empty path names no folder") : std::string();
        });
    app.add_option("--scene", o.scene,
                   "Scene to start with (a file name under scenes/; default: Loading in a window, "
                   "Game headless)")
        ->check(SceneName);
    app.add_option("--log-out", o.logOut, "Write every log line as '<level>: <text>' to FILE");
    app.add_option("--events-out", o.eventsOut,
                   "Write every call that reaches an analytics service to FILE, one JSON object "
                   "per line");
    app.add_option("--remote-config", o.remoteConfig,
                   "Take the remote-config values from SOURCE: a JSON file or an http(s) URL")
        ->check([](const std::string& source) {
            // The host makes the same check, but only logs the problem and goes on without remote
            // config; here a source that cannot be used stops the program.
            auto problem = engine::services::DesktopRemoteConfigClient::SourceProblem(source);
            return problem ? "'" + engine::InputExcerpt(source) + "': " + *problem : std::string();
        });
    app.add_option("--seed", o.seed, "Random seed")->capture_default_str();
    app.add_option("--fps", o.fps, "Frames per second of a headless run's fixed clock")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    // Zero is allowed: the run loop tests its limits before each step, so the scene is loaded and
    // no frame is played. The same goes for --levels 0.
    app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    // CLI11 keeps a reference to this string and fills it during parse, so it must live as long as
    // the app object; shots below is bound the same way.
    std::string seconds;
    app.add_option("--seconds", seconds,
                   "Stop after S simulated seconds (a plain decimal up to 1000000000)");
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
                   "Save a PNG of the frame at game time T: T:FILE (headless: drawn offscreen)");
    app.add_option("--record", o.record,
                   "Keep this run's replay in FILE (a window run keeps <data dir>/last.replay "
                   "without it)");
    CLI::Option* size =
        app.add_option("--window-size", o.windowWidth,
                       "Width in pixels of the window and of the headless screen (height: 16:9)")
            ->check(CLI::Range(160, 4096));
    // What changes play comes from the replay itself.
    CLI::Option* replay =
        app.add_option("--replay", o.replay,
                       "Play the replay FILE again (headless with --headless, else in a window)");
    // Excluding by name looks up options that were already added, so --replay has to be declared
    // after all of these. RunGame takes the seed, scene, editor flag, window size and remote
    // config from the recording.
    for (const char* taken : {"--record", "--script", "--autoplay", "--seed", "--scene", "--editor",
                              "--remote-config", "--demo"})
        replay->excludes(taken);
    replay->excludes(size);
    try {
        app.parse(argc, argv);
        if (!seconds.empty()) {
            o.seconds = ParsePlainSeconds(seconds);
            if (!o.seconds)
                throw CLI::ValidationError("--seconds", "'" + seconds +
                                                            "' is not a plain decimal number of "
                                                            "seconds up to 1000000000");
        }
        for (const std::string& s : shots) {
            // Only the first colon separates, so a file name may contain more: "2.5:a:b.png" is
            // time 2.5 and file "a:b.png".
            size_t colon = s.find(':');
            std::optional<double> t;
            if (colon != std::string::npos)
                t = ParsePlainSeconds(std::string_view(s).substr(0, colon));
            // Without a colon t stays unset, so the test stops before colon + 1 is used. "2:" is
            // refused because no file name follows.
            if (!t || colon + 1 == s.size())
                throw CLI::ValidationError("--screenshot",
                                           "'" + s + "' is not T:FILE (T a plain decimal number)");
            o.screenshots.push_back({*t, s.substr(colon + 1)});
        }
        // Multiplying first keeps the ratio in whole numbers: 540 * 16 / 9 is 960, while 16 / 9
        // alone would be 1. Remainders are dropped, so a width of 500 gives 888.
        o.windowHeight = o.windowWidth * 16 / 9;
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the message; every usage error is exit code 2, --help is 0.
        return app.exit(e) == 0 ? 0 : 2;
    }
    return std::nullopt;
}
