/*
 * Plays the game with the bot on a fixed frame time and records each level end, then converts such
 * records to text and back. The tally's callback adds an entry during a step, and the loop reads
 * the newest entry to decide whether the run is still getting anywhere.
 */
#include "app/LevelEnds.h"

#include <sstream>

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

std::vector<LevelEnd> PlayLevelEnds(const fs::path& contentDir, const fs::path& dataDir, int levels,
                                    uint32_t seed, int fps,
                                    const std::function<void(GameHost&)>& loaded) {
    HostSettings settings;
    settings.contentDir = contentDir;
    settings.dataDir = dataDir;
    settings.seed = seed;
    GameHost host(settings);
    engine::World& world = host.World();
    std::vector<LevelEnd> ends;
    LevelTally tally;
    // Runs inside host.Step, as the level ends. The level is -1 when the scene has no
    // StorageManager.
    tally.OnLevelEnded = [&](bool won) {
        auto* store = world.FindObjectOfType<ZantrelSDKSlim::StorageManager>();
        ends.push_back({store ? store->CurrentLevel() : -1, won, world.GetTime().FrameCount()});
    };
    AutoPlay bot(host);
    if (!host.LoadScene("Game")) return ends;
    if (loaded) loaded(host);
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / fps);
    // A level never takes ten minutes: a run that stops ending levels is cut off there.
    const int64_t patience = int64_t{600} * fps;
    int64_t lastEnd = 0;
    // At 60 fps patience is 36000 frames: after an end in frame 5000, the loop gives up at frame
    // 41000.
    while (tally.Ended() < levels && world.GetTime().FrameCount() - lastEnd < patience) {
        bot.BeforeFrame();
        host.Step(frame);
        if (!ends.empty()) lastEnd = ends.back().frame;
    }
    // Called here so that the quit hooks run while the bot and the tally still exist; both are
    // destroyed before the host.
    host.NotifyQuit();
    return ends;
}

std::string FormatLevelEnds(const std::vector<LevelEnd>& ends) {
    std::ostringstream out;
    for (const LevelEnd& e : ends)
        out << e.level << ' ' << (e.won ? "won" : "lost") << ' ' << e.frame << '\n';
    return out.str();
}

std::optional<std::vector<LevelEnd>> ParseLevelEnds(const std::string& text) {
    std::vector<LevelEnd> ends;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        LevelEnd e;
        std::string outcome, rest;
        // "12 won 5400" passes; "12 draw 5400" and "12 won 5400 x" do not, and one bad line
        // rejects the whole text.
        if (!(fields >> e.level >> outcome >> e.frame) || (outcome != "won" && outcome != "lost") ||
            (fields >> rest))
            return std::nullopt;
        e.won = outcome == "won";
        ends.push_back(e);
    }
    return ends;
}
