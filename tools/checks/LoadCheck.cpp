// dw_load_check: the game under load, headless, on the shipped content.
//
//   dw_load_check soak LEVELS   the bot plays LEVELS level ends; resident memory at level 100
//                               and at the end must differ by less than 2 MB (skipped under
//                               AddressSanitizer, whose shadow memory says nothing about ours),
//                               and no level may take more than ten minutes of game time (the
//                               bot starts a level over after a minute without progress)
//   dw_load_check taps SECONDS  100 taps a second at the screen centre for SECONDS simulated
//                               seconds: every tap reaches the game, most lose a level
//
// Both check, after every level load, that the live objects, routines and delayed calls are back
// to the counts of the previous load of the same course after the same outcome (a win, a loss,
// or the bot's reload; the scene a load leaves behind depends on nothing else), that the tweens
// stay within the most seen in the first 30 loads, that no asset is read after load 30 (all are in
// once each course was seen twice), and that no error line was logged. Exit code 0 when every check
// held, 1 otherwise; the last line says which.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/tween/TweenManager.h"
#include "game/gameplay/levelCreate.h"

namespace fs = std::filesystem;
using ZantrelSDKSlim::GameManagerV1::GameManagerBase;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr int kRssFromLevel = 100;
/// By then every course was loaded twice: assets read on first use are all in.
constexpr int kAssetsSettledAt = 30;
constexpr double kRssGrowthLimitMb = 2.0;
/// Game time one level may take, from the end of the one before.
constexpr double kLevelSecondsLimit = 600;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

/// What a level load leaves alive besides assets (which load on first use and stay).
struct Counts {
    size_t objects = 0;
    int tweens = 0;
    size_t routines = 0;
    size_t delayed = 0;
    /// Tweens are compared against a ceiling, not exactly: a looping one may be between its
    /// steps at one load and not at the next.
    bool SameBesidesTweens(const Counts& o) const {
        return objects == o.objects && routines == o.routines && delayed == o.delayed;
    }
    std::string ToString() const {
        return "live objects " + std::to_string(objects) + ", tweens " + std::to_string(tweens) +
               ", routines " + std::to_string(routines) + ", delayed calls " +
               std::to_string(delayed);
    }
};

/// A private data folder, removed at the end.
struct ScratchData {
    ScratchData() {
        std::string pattern = (fs::temp_directory_path() / "dw-load-check-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchData() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

class LoadCheck {
public:
    LoadCheck() : m_Log(std::make_shared<engine::CaptureSink>()) {
        HostSettings s;
        s.contentDir = DefaultContentDir();
        s.dataDir = m_Data.path;
        s.sinks.push_back(m_Log);
        m_Host = std::make_unique<GameHost>(s);
        m_Loaded = GameManagerBase::OnLevelLoaded().AddCallback([this] { m_LoadPending = true; });
        m_Tally.OnLevelEnded = [this](bool won) {
            m_LastOutcome = won ? "a win" : "a loss";
            const double now = m_Host->World().GetTime().UnscaledTime();
            if (now - m_LevelFrom > m_LongestLevel) {
                m_LongestLevel = now - m_LevelFrom;
                m_LongestLevelAt = m_Tally.Ended();
            }
            m_LevelFrom = now;
        };
    }
    ~LoadCheck() { GameManagerBase::OnLevelLoaded().Remove(m_Loaded); }

    bool Start() {
        if (m_Data.path.empty() || !m_Host->LoadScene("Game")) {
            std::printf("load check: the game does not start\n");
            return false;
        }
        return true;
    }

    /// One frame; after a frame that loaded a level, compares the counts with the last load of
    /// the same course after the same outcome. `reloads`: the bot's reloads so far.
    void Frame(engine::Ticks frame, int reloads = 0) {
        if (reloads != m_Reloads) {
            m_Reloads = reloads;
            m_LastOutcome = "a reload";
        }
        m_Host->Step(frame);
        ++m_Frames;
        if (!m_LoadPending) return;
        m_LoadPending = false;
        ++m_Loads;
        engine::World& world = m_Host->World();
        std::string course = "?";
        for (levelCreate* lc : world.FindObjectsOfType<levelCreate>())
            if (!lc->GetSceneObject()->IsDestroyQueued()) course = lc->GetSceneObject()->Name();
        const size_t assets = world.FindAssetsOfType<engine::Asset>().size();
        if (m_Loads == kAssetsSettledAt) m_AssetsSettled = assets;
        if (m_Loads > kAssetsSettledAt && assets != m_AssetsSettled && m_AssetGrowth++ < 10)
            std::printf("load %d: %zu assets, %zu after load %d\n", m_Loads, assets,
                        m_AssetsSettled, kAssetsSettledAt);
        const Counts now{engine::handles::LiveCount() - assets,
                         engine::tween::Tweens(world).ActiveCount(), world.RunningRoutineCount(),
                         world.PendingDelayedCount()};
        const auto key = std::make_tuple(course, m_LastOutcome);
        auto [it, first] = m_Ledger.try_emplace(key, Seen{now, m_Loads});
        if (m_Loads <= kAssetsSettledAt) m_TweenCeiling = std::max(m_TweenCeiling, now.tweens);
        const bool tweensGrew = m_Loads > kAssetsSettledAt && now.tweens > m_TweenCeiling;
        if ((!first && !it->second.counts.SameBesidesTweens(now)) || tweensGrew) {
            ++m_Mismatches;
            if (m_Mismatches <= 10)
                std::printf("load %d (%s after %s): %s; load %d had %s\n", m_Loads, course.c_str(),
                            m_LastOutcome.c_str(), now.ToString().c_str(), it->second.load,
                            it->second.counts.ToString().c_str());
            it->second = Seen{now, m_Loads};
        }
        if (m_Tally.Ended() == kRssFromLevel && m_RssFrom < 0) m_RssFrom = ResidentMegabytes();
    }

    GameHost& Host() { return *m_Host; }
    const LevelTally& Tally() const { return m_Tally; }

    /// Prints the outcome; true when every check held.
    bool Report(const char* what, bool checkMemory, bool checkLevelTime) {
        int errors = 0;
        for (const auto& line : m_Log->Lines())
            if (line.level == engine::LogLevel::Error && ++errors <= 10)
                std::printf("error line: %s\n", line.text.c_str());
        bool ok = errors == 0 && m_Mismatches == 0 && m_AssetGrowth == 0;
        std::printf(
            "%s: levels won %d, lost %d, frames %lld, level loads %d, courses seen %zu, "
            "count mismatches %d, asset loads after load %d: %d, error lines %d, reloads %d\n",
            what, m_Tally.Won(), m_Tally.Lost(), static_cast<long long>(m_Frames), m_Loads,
            m_Ledger.size(), m_Mismatches, kAssetsSettledAt, m_AssetGrowth, errors, m_Reloads);
        if (checkLevelTime) {
            std::printf("%s: longest level %d, %.1f s of game time (limit %.0f)\n", what,
                        m_LongestLevelAt, m_LongestLevel, kLevelSecondsLimit);
            ok = ok && m_LongestLevel <= kLevelSecondsLimit;
        }
        if (checkMemory) {
            if (kAddressSanitizer) {
                std::printf("%s: resident memory not checked under AddressSanitizer\n", what);
            } else if (m_RssFrom < 0) {
                std::printf("%s: resident memory not checked (fewer than %d levels)\n", what,
                            kRssFromLevel);
            } else {
                const double end = ResidentMegabytes();
                const bool grew = end - m_RssFrom >= kRssGrowthLimitMb;
                std::printf(
                    "%s: resident memory %.2f MB at level %d, %.2f MB at level %d (%+.2f "
                    "MB, limit %.1f)\n",
                    what, m_RssFrom, kRssFromLevel, end, m_Tally.Ended(), end - m_RssFrom,
                    kRssGrowthLimitMb);
                ok = ok && !grew;
            }
        }
        std::printf("%s: %s\n", what, ok ? "ok" : "FAILED");
        return ok;
    }

private:
    struct Seen {
        Counts counts;
        int load = 0;
    };

    ScratchData m_Data;
    std::shared_ptr<engine::CaptureSink> m_Log;
    std::unique_ptr<GameHost> m_Host;
    LevelTally m_Tally;
    engine::EventToken m_Loaded;
    bool m_LoadPending = false;
    std::string m_LastOutcome = "the launch";
    std::map<std::tuple<std::string, std::string>, Seen> m_Ledger;
    int m_Loads = 0;
    int m_Mismatches = 0;
    size_t m_AssetsSettled = 0;
    int m_TweenCeiling = 0;
    int m_AssetGrowth = 0;
    int64_t m_Frames = 0;
    double m_RssFrom = -1;
    int m_Reloads = 0;
    double m_LevelFrom = 0;
    double m_LongestLevel = 0;
    int m_LongestLevelAt = 0;
};

int Soak(int levels) {
    LoadCheck check;
    if (!check.Start()) return 1;
    AutoPlay bot(check.Host());
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / 60);
    // A level the bot cannot finish in ten minutes is stuck.
    int64_t framesLeft = static_cast<int64_t>(levels + 1) * 60 * 600;
    while (check.Tally().Ended() < levels && framesLeft-- > 0) {
        bot.BeforeFrame();
        check.Frame(frame, bot.Reloads());
    }
    const bool finished = check.Tally().Ended() >= levels;
    if (!finished) std::printf("soak: stuck before level %d\n", check.Tally().Ended() + 1);
    return check.Report("soak", true, true) && finished ? 0 : 1;
}

int Taps(double seconds, int perSecond) {
    LoadCheck check;
    if (!check.Start()) return 1;
    // One tap per frame: the frame rate is the tap rate.
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / perSecond);
    const int64_t frames = static_cast<int64_t>(seconds * perSecond);
    engine::Input& input = check.Host().Input();
    for (int64_t i = 0; i < frames; ++i) {
        input.Tap(input.ScreenSize() * 0.5f);
        check.Frame(frame);
    }
    return check.Report("taps", false, false) ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: dw_load_check soak LEVELS | taps SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    char* end = nullptr;
    const double n = std::strtod(argv[2], &end);
    if (*end != 0 || !(n > 0) || n > 1e6) return Usage();
    if (std::strcmp(argv[1], "soak") == 0) return Soak(static_cast<int>(n));
    if (std::strcmp(argv[1], "taps") == 0) return Taps(n, 100);
    return Usage();
}
