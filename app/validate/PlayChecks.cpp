/*
 * Lets the bot play the levels one after another, each in its own scratch world, and turns the
 * outcome into a line of output and, on failure, a problem. PlayLevelWithBot steps the game at a
 * fixed frame length until the tally sees the level end or the time-out passes, then fills in a
 * LevelRun. PlayEveryLevel only formats these results, so a LevelRun that is not won must carry
 * its reason in `failure`.
 */
#include "app/validate/PlayChecks.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "app/AutoPlay.h"
#include "app/ContentValidator.h"
#include "app/LevelTally.h"
#include "app/validate/Report.h"
#include "app/validate/ScratchHost.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/config/GameConfig.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/levelCreate.h"

LevelRun PlayLevelWithBot(const ValidationOptions& o, int level) {
    LevelRun run;
    run.level = level;
    ScratchHost h(o);
    GameHost& host = *h.host;
    engine::World& world = host.World();
    // The level to play is passed through the preferences, so it must be stored before the scene
    // loads.
    host.Prefs().SetInt("HighScoreLevel", level);

    LevelTally tally;
    // -1 means that the event has not happened; the start time is tested for this below.
    double startedAt = -1, endedAt = -1;
    // The callback refers to locals of this function, so it must be removed on both ways out, or a
    // later level start would write to variables that are gone.
    auto started = ZantrelSDKSlim::GameManagerV1::GameManagerBase::OnLevelStarted().AddCallback(
        [&] { startedAt = world.GetTime().UnscaledTime(); });
    tally.OnLevelEnded = [&](bool) { endedAt = world.GetTime().UnscaledTime(); };

    AutoPlay bot(host);
    if (!host.LoadScene(kGameScene)) {
        run.failure = "the Game scene does not load";
        ZantrelSDKSlim::GameManagerV1::GameManagerBase::OnLevelStarted().Remove(started);
        return run;
    }
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / o.fps);
    bool counted = false;
    // The time-out counts the world's unscaled time, the same clock as the start and end times.
    while (tally.Ended() == 0 && world.GetTime().UnscaledTime() < o.levelTimeout) {
        bot.BeforeFrame();
        host.Step(frame);
        if (!counted) {
            // The level's template is built at the first load; count before anything is touched.
            counted = true;
            for (auto* lc : world.FindObjectsOfType<levelCreate>())
                run.templateName = lc->GetSceneObject()->Name();
            run.capsules = static_cast<int>(world.FindObjectsOfType<CapsuleContoller>().size());
            run.feverSpawner = !world.FindObjectsOfType<FeverItemSpawner>().empty();
            // "(Clone)" has 7 characters: "Level3(Clone)" is reported as "Level3".
            if (run.templateName.ends_with("(Clone)"))
                run.templateName.resize(run.templateName.size() - 7);
        }
    }
    ZantrelSDKSlim::GameManagerV1::GameManagerBase::OnLevelStarted().Remove(started);
    run.taps = bot.Taps();
    if (tally.Won() > 0) {
        run.won = true;
        // Counted from the level's start and not from the scene load: started at 2.0 and ended at
        // 12.5 gives 10.5 s.
        run.seconds = endedAt - (startedAt < 0 ? 0 : startedAt);
    } else if (tally.Lost() > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "lost at %.2f s after %d taps", endedAt - startedAt,
                      bot.Taps());
        run.failure = text;
    } else if (startedAt < 0) {
        run.failure = "the level never started";
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "not finished after %.0f s (%d taps)", o.levelTimeout,
                      bot.Taps());
        run.failure = text;
    }
    // Keeps the first logged error, and only when no other reason was found. A level that was won
    // with an error in the log therefore gets a failure text here and loses its win below.
    for (const std::string& e : h.Errors())
        if (run.failure.empty()) run.failure = "error logged: " + e;
    if (!run.failure.empty()) run.won = false;
    return run;
}

void PlayEveryLevel(const ValidationOptions& options, Report& report) {
    for (int level = 1; level <= GameConfig::k_LevelCount; ++level) {
        LevelRun run = PlayLevelWithBot(options, level);
        char line[256];
        std::snprintf(line, sizeof line, "level %2d (%s): capsules %d, fever spawner %s, ", level,
                      run.templateName.c_str(), run.capsules, run.feverSpawner ? "yes" : "no");
        // The failure text is added to the string and not printed into `line`, whose fixed size
        // would cut off a long message.
        std::string text = line;
        if (run.won) {
            std::snprintf(line, sizeof line, "bot %.2f s, %d taps", run.seconds, run.taps);
            text += line;
        } else {
            text += "NOT FINISHED: " + run.failure;
        }
        report.Out() << text << "\n";
        if (!run.won) report.Problem("level " + std::to_string(level) + ": " + run.failure);
    }
}
