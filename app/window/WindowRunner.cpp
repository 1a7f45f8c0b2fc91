/*
 * Runs the game on a GL window, or offscreen when headless, from set-up to the printed summary.
 * Each pass of the loop takes events, checks the limits, works out the frame's length, applies
 * script actions and lets the bot act, then steps the world, saves the pictures due and presents.
 * Two clocks are at work: `runTime` drives the script, while the world's unscaled time decides the
 * seconds limit and the screenshots.
 */
#include "app/window/WindowRunner.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "app/Runner.h"
#include "app/ScriptPlayer.h"
#include "engine/input/Input.h"
#include "engine/render/gl/GameWindow.h"

namespace fs = std::filesystem;

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as no display.
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int RunWindowed(const RunOptions& o) {
    // Offscreen GL for headless screenshots; the fixed frame time keeps them reproducible.
    const bool fixedTime = o.headless;
    // Must come before the window is opened, since SDL reads the variable when its video starts;
    // the 1 replaces a value already set.
    if (fixedTime) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // The same script as a run without a window plays, so that pictures show what it does.
    ParsedScript script;
    if (!LoadRunScript(o, script)) return 2;

    HostSettings settings;
    fs::path contentDir = o.contentDir.empty() ? DefaultContentDir() : fs::path(o.contentDir);
    if (!MakeHostSettings(o, contentDir, settings)) return 2;

    GameHost host(settings);
    engine::World& world = host.World();
    std::string error;
    // A phone-shaped window; the UI scales with it.
    auto window =
        engine::GameWindow::Open(world, "Disc Walk", o.windowWidth, o.windowHeight, error);
    if (!window) {
        std::fprintf(stderr, "discwalk: no window: %s\n", error.c_str());
        return 1;
    }
    host.Input().SetScreenSize(window->Width(), window->Height());

    LevelTally tally;
    ScriptPlayer player(host, std::move(script.actions));
    std::unique_ptr<AutoPlay> bot;
    if (o.autoplay) bot = std::make_unique<AutoPlay>(host);
    const std::string scene = o.demo ? "Demo" : o.scene;
    if (!host.LoadScene(scene)) {
        std::fprintf(stderr, "discwalk: the scene '%s' could not be loaded\n", scene.c_str());
        return 1;
    }

    std::vector<Screenshot> shots = o.screenshots;
    // The loop keeps a single index and stops at the first picture not yet due, so the list has to
    // be in time order.
    std::sort(shots.begin(), shots.end(),
              [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
    size_t nextShot = 0;

    const engine::Ticks fixedFrame = engine::TicksFromSeconds(1.0 / o.fps);
    const engine::Ticks maxFrame = engine::TicksFromSeconds(1.0 / 15);
    RunSummary summary;
    auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    int exitCode = 0;
    // The run's clock, which goes on while a script has the application paused.
    engine::Ticks runTime = 0;
    while (!world.App().QuitRequested()) {
        if (!window->PumpEvents(&host.Input())) break;
        if (o.frames && summary.frames >= *o.frames) break;
        double now = world.GetTime().UnscaledTime();
        if (o.seconds && now >= *o.seconds) break;
        if (o.levels && tally.Ended() >= *o.levels) break;
        // A headless run with no limit of its own ends after its last picture; with no pictures
        // either, it ends here before the first frame.
        if (fixedTime && nextShot >= shots.size() && !o.frames && !o.seconds && !o.levels) break;

        engine::Ticks delta = fixedFrame;
        if (!fixedTime) {
            auto t = std::chrono::steady_clock::now();
            delta =
                std::min(maxFrame,
                         engine::TicksFromSeconds(std::chrono::duration<double>(t - last).count()));
            // Updated on paused passes too, so the first frame after a pause does not contain the
            // pause.
            last = t;
        }
        // Advances even while paused: the script's resume is reached by this clock, and the
        // world's does not move without a step.
        runTime += delta;
        player.ApplyDue(runTime);
        if (world.App().QuitRequested()) break;
        if (player.Paused()) continue;
        if (bot) bot->BeforeFrame();
        host.Step(delta);
        ++summary.frames;
        // One frame can owe several pictures: at 60 fps, shots at 1.001 s and 1.002 s are both
        // taken after the frame that reaches about 1.017 s.
        while (nextShot < shots.size() &&
               world.GetTime().UnscaledTime() >= shots[nextShot].seconds) {
            if (!window->Renderer().SaveScreenshot(shots[nextShot].file)) {
                std::fprintf(stderr, "discwalk: cannot write the screenshot '%s'\n",
                             shots[nextShot].file.c_str());
                // A failed picture changes the exit code but not the run; the index still moves
                // on, so it is not tried again.
                exitCode = 1;
            }
            ++nextShot;
        }
        window->Present();
    }
    host.NotifyQuit();
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.simulatedSeconds = engine::SecondsFromTicks(world.GetTime().UnscaledTimeTicks());
    summary.levelsWon = tally.Won();
    summary.levelsLost = tally.Lost();
    // Closed before the summary is printed and while the host, whose world it was opened on, still
    // exists.
    window.reset();
    std::printf("%s\n", FormatSummary(summary).c_str());
    return exitCode;
}
