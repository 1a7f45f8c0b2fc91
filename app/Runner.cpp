#include "app/Runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/AutoPlay.h"
#include "app/ContentValidator.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

std::string FormatSummary(const RunSummary& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "summary: levels won %d, lost %d, frames %lld, simulated %.3f s, wall %.3f s",
                  s.levelsWon, s.levelsLost, static_cast<long long>(s.frames), s.simulatedSeconds,
                  s.wallSeconds);
    return line;
}

bool MakeHostSettings(const RunOptions& o, const fs::path& contentDir, HostSettings& settings) {
    settings.contentDir = contentDir;
    settings.dataDir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
    if (settings.dataDir.empty()) {
        std::fprintf(stderr,
                     "discwalk: no data folder: neither XDG_DATA_HOME nor HOME is set; give one "
                     "with --data-dir\n");
        return false;
    }
    settings.seed = o.seed;
    settings.editor = o.editor;
    std::error_code ec;
    fs::create_directories(settings.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "discwalk: cannot create the data folder '%s': %s\n",
                     settings.dataDir.c_str(), ec.message().c_str());
        return false;
    }
    settings.sinks.push_back(std::make_shared<engine::StderrSink>());
    if (!o.logOut.empty()) {
        // A run's log holds that run only.
        std::ofstream(o.logOut, std::ios::trunc).close();
        auto file = std::make_shared<engine::FileSink>(o.logOut);
        if (!file->IsOpen()) {
            std::fprintf(stderr, "discwalk: cannot write the log file '%s'\n", o.logOut.c_str());
            return false;
        }
        settings.sinks.push_back(file);
    }
    if (!o.eventsOut.empty()) {
        if (!std::ofstream(o.eventsOut, std::ios::trunc)) {
            std::fprintf(stderr, "discwalk: cannot write the events file '%s'\n",
                         o.eventsOut.c_str());
            return false;
        }
        settings.eventsOut = o.eventsOut;
    }
    if (!o.remoteConfig.empty()) settings.remoteConfig = o.remoteConfig;
    return true;
}

int RunGame(const RunOptions& o, RunSummary* summaryOut) {
    fs::path contentDir = o.contentDir.empty() ? DefaultContentDir() : fs::path(o.contentDir);
    if (!fs::is_directory(contentDir / "scenes")) {
        std::fprintf(stderr, "discwalk: '%s' is not a content folder (no scenes/ in it)\n",
                     contentDir.c_str());
        return 2;
    }
    if (o.validateContent) return ValidateContent(contentDir, o.seed, o.fps);

    // A script that does not parse stops the run before anything starts.
    ParsedScript script;
    if (!o.script.empty()) {
        script = LoadScript(o.script);
        if (script.error) {
            std::fprintf(stderr, "discwalk: script '%s': %s\n", o.script.c_str(),
                         script.error->ToString().c_str());
            return 2;
        }
    }

    HostSettings settings;
    if (!MakeHostSettings(o, contentDir, settings)) return 2;

    GameHost host(settings);
    engine::World& world = host.World();
    LevelTally tally;
    ScriptPlayer player(host, std::move(script.actions));
    std::unique_ptr<AutoPlay> bot;
    if (o.autoplay) bot = std::make_unique<AutoPlay>(host);

    const std::string scene = o.demo ? "Demo" : o.scene;
    if (!host.LoadScene(scene)) {
        std::fprintf(stderr, "discwalk: the scene '%s' could not be loaded\n", scene.c_str());
        return 1;
    }

    std::optional<int64_t> maxFrames = o.frames;
    std::optional<double> maxSeconds = o.seconds;
    if (o.demo && !maxFrames && !maxSeconds && !o.levels) maxSeconds = 3.0;
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / o.fps);
    // A plain value: GCC 12 misreads an optional here as maybe uninitialised.
    const bool timed = maxSeconds.has_value();
    const engine::Ticks maxTicks = timed ? engine::TicksFromSeconds(*maxSeconds) : 0;

    // The run's clock goes on while the application is paused; the game's does not.
    engine::Ticks runTime = 0;
    int64_t runFrames = 0;
    RunSummary summary;
    auto wallStart = std::chrono::steady_clock::now();
    while (!world.App().QuitRequested()) {
        if (maxFrames && runFrames >= *maxFrames) break;
        if (timed && runTime >= maxTicks) break;
        if (o.levels && tally.Ended() >= *o.levels) break;
        runTime += frame;
        ++runFrames;
        player.ApplyDue(runTime);
        if (world.App().QuitRequested()) break;
        if (player.Paused()) continue;
        if (bot) bot->BeforeFrame();
        host.Step(frame);
        ++summary.frames;
    }
    host.NotifyQuit();
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.simulatedSeconds = engine::SecondsFromTicks(world.GetTime().UnscaledTimeTicks());
    summary.levelsWon = tally.Won();
    summary.levelsLost = tally.Lost();

    std::printf("%s\n", FormatSummary(summary).c_str());
    std::fflush(stdout);
    if (summaryOut) *summaryOut = summary;
    return 0;
}
