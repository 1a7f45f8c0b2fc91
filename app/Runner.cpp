#include "app/Runner.h"

#include "app/demo/SpineDemo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;

namespace {

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "discwalk";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/discwalk";
    return fs::temp_directory_path() / "discwalk";
}

fs::path DefaultContentDir() {
    if (const char* env = std::getenv("DISCWALK_CONTENT"); env && *env) return env;
    return DW_CONTENT_DIR;
}

}  // namespace

int RunGame(const RunOptions& o) {
    engine::World world;
    engine::Log& log = world.GetLog();
    log.AddSink(std::make_shared<engine::StderrSink>());
    if (!o.logOut.empty()) {
        auto file = std::make_shared<engine::FileSink>(o.logOut);
        if (!file->IsOpen()) {
            std::fprintf(stderr, "discwalk: cannot write the log file '%s'\n", o.logOut.c_str());
            return 2;
        }
        log.AddSink(file);
    }

    engine::Application& app = world.App();
    fs::path dataDir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "discwalk: cannot create the data folder '%s': %s\n", dataDir.c_str(),
                     ec.message().c_str());
        return 2;
    }
    app.SetPersistentDataPath(dataDir);
    fs::path contentDir = o.contentDir.empty() ? DefaultContentDir() : fs::path(o.contentDir);
    if (!fs::is_directory(contentDir / "scenes")) {
        std::fprintf(stderr, "discwalk: '%s' is not a content folder (no scenes/ in it)\n",
                     contentDir.c_str());
        return 2;
    }
    app.SetContentPath(contentDir);
    app.SetIsEditor(o.editor);
    app.SetHeadless(true);
    world.GetRandom().SetSeed(o.seed);

    engine::PrefStore prefs(dataDir, log);
    world.Services().Set<engine::PrefStore>(&prefs);

    RegisterGameTypes(world.Types());
    world.Types().RegisterComponent<SpineDemo>();
    engine::SceneLoader loader(world, contentDir);

    const std::string scene = o.demo ? "Demo" : o.scene;
    if (!world.LoadSceneNow(scene)) {
        std::fprintf(stderr, "discwalk: the scene '%s' could not be loaded\n", scene.c_str());
        return 1;
    }

    std::optional<int64_t> maxFrames = o.frames;
    std::optional<double> maxSeconds = o.seconds;
    if (o.demo && !maxFrames && !maxSeconds) maxSeconds = 3.0;
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / o.fps);

    auto wallStart = std::chrono::steady_clock::now();
    int64_t frames = 0;
    while (!app.QuitRequested()) {
        if (maxFrames && frames >= *maxFrames) break;
        if (maxSeconds && world.GetTime().UnscaledTime() >= *maxSeconds - 1e-9) break;
        world.Step(frame);
        ++frames;
    }
    world.NotifyQuit();
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::printf("summary: frames %lld, simulated %.3f s, wall %.3f s\n",
                static_cast<long long>(frames), world.GetTime().UnscaledTime(), wall);
    return 0;
}
