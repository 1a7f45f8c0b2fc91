// fault_kill: the game killed with SIGKILL at random moments, again and again on one data folder,
// must lose nothing it has said it did, and several instances started at once on a new folder
// must each count their launch.
//
//   fault_kill --binary build/app/discwalk [--kills 200] [--instances 4] [--seed 1]
//              [--max-delay-ms 600] [--keep]
//
// After every kill, from the store file and the run's log:
// - GameLaunchCount rose by 0 or 1, and by exactly 1 when the log shows the store's start-up
//   (its "Different Day!" line comes after the count is written);
// - HighScoreLevel never went down, and is at least every level the log shows loaded (a level
//   is loaded only after the completion before it was stored);
// - the next run's log has no error line (a killed run never leaves a store that is refused).
// The moments are uniform up to `--max-delay-ms`, which spans start-up and several levels.
// Exit 0 when every check held; each failure is one "FAIL:" line.

#include <algorithm>
#include <cstring>
#include <random>

#include "tools/faults/FaultSupport.h"

namespace {

using namespace faults;

constexpr const char* kStartupLine = "TotalVideosWatchedInDay: Different Day!";
constexpr const char* kLoadedLine = "GameManager_LevelLoaded() ";
constexpr const char* kCompletedLine = "GameManager_LevelCompleted() ";

void CheckInstances(const std::string& binary, int count, const fs::path& root, Report& report) {
    const fs::path data = root / "instances";
    std::vector<Child> children;
    for (int i = 0; i < count; ++i) {
        const fs::path log = root / ("instance-" + std::to_string(i) + ".log");
        children.push_back(
            Start(GameArgs(binary, data, log, {"--autoplay", "--seconds", "120"}), log));
    }
    int warned = 0;
    for (int i = 0; i < count; ++i) {
        bool timedOut = false;
        const int code = WaitAtMost(children[i], std::chrono::seconds(120), timedOut);
        if (code != 0)
            report.Fail("instance " + std::to_string(i) + " ended with " + std::to_string(code) +
                        (timedOut ? " (timed out)" : ""));
        const fs::path log = root / ("instance-" + std::to_string(i) + ".log");
        for (const auto& line : LogLines(log, "warning"))
            if (line.find("in use by another running instance") != std::string::npos) ++warned;
        for (const auto& line : LogLines(log, "error"))
            report.Fail("instance " + std::to_string(i) + " logged: " + line);
    }
    const long long launches = StoredInt(data, "GameLaunchCount").value_or(0);
    if (launches != count)
        report.Fail("GameLaunchCount is " + std::to_string(launches) + " after " +
                    std::to_string(count) + " instances at once");
    std::printf(
        "instances: %d at once on a new folder, GameLaunchCount %lld, %d said the folder "
        "was in use\n",
        count, launches, warned);
}

void CheckKills(const std::string& binary, int kills, unsigned seed, int maxDelayMs,
                const fs::path& root, Report& report) {
    const fs::path data = root / "killed";
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayMs);
    long long launches = 0;
    long long high = 1;
    int startedUp = 0;
    int completions = 0;
    int endedByThemselves = 0;
    for (int k = 1; k <= kills; ++k) {
        const std::string which = "kill " + std::to_string(k);
        const fs::path log = root / "killed.log";
        // A run killed before it opens its log must not be judged by the last run's lines.
        fs::remove(log);
        const Child child =
            Start(GameArgs(binary, data, log,
                           {"--autoplay", "--levels", "100000000", "--seed", std::to_string(k)}),
                  root / "killed");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(child.pid, SIGKILL);
        if (Wait(child) != -SIGKILL) ++endedByThemselves;

        for (const auto& line : LogLines(log, "error"))
            report.Fail(which + ": the run logged: " + line);
        bool started = false;
        long long loaded = 0;
        for (const auto& line : LogLines(log, "info")) {
            if (line.rfind(kStartupLine, 0) == 0) started = true;
            if (line.rfind(kCompletedLine, 0) == 0) ++completions;
            if (line.rfind(kLoadedLine, 0) == 0)
                loaded = std::max(loaded, std::atoll(line.c_str() + std::strlen(kLoadedLine)));
        }
        startedUp += started;

        const long long nowLaunches = StoredInt(data, "GameLaunchCount").value_or(0);
        const long long rise = nowLaunches - launches;
        if (rise < 0 || rise > 1 || (started && rise != 1))
            report.Fail(which + ": GameLaunchCount went from " + std::to_string(launches) + " to " +
                        std::to_string(nowLaunches) +
                        (started ? " in a run that started up" : " in a run killed early"));
        launches = nowLaunches;

        const long long nowHigh = StoredInt(data, "HighScoreLevel").value_or(1);
        if (nowHigh < high)
            report.Fail(which + ": HighScoreLevel went down from " + std::to_string(high) + " to " +
                        std::to_string(nowHigh));
        if (nowHigh < loaded)
            report.Fail(which + ": the log shows level " + std::to_string(loaded) +
                        " loaded but HighScoreLevel is " + std::to_string(nowHigh));
        high = std::max(high, nowHigh);
    }
    std::printf(
        "kill: %d SIGKILLs on one folder (%d runs had started up, %d ended by "
        "themselves; %d level completions logged), GameLaunchCount %lld, HighScoreLevel "
        "%lld\n",
        kills, startedUp, endedByThemselves, completions, launches, high);
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const std::string binary = args.Text("binary", "");
    if (binary.empty() || !args.Bad().empty()) {
        std::fprintf(stderr,
                     "usage: fault_kill --binary PATH [--kills N] [--instances N] [--seed N] "
                     "[--max-delay-ms N] [--keep]\n");
        return 2;
    }
    Scratch root("discwalk-fault-kill");
    if (args.Has("keep")) root.Keep();
    Report report;
    CheckInstances(binary, static_cast<int>(args.Number("instances", 4)), root.Path(), report);
    CheckKills(binary, static_cast<int>(args.Number("kills", 200)),
               static_cast<unsigned>(args.Number("seed", 1)),
               static_cast<int>(args.Number("max-delay-ms", 600)), root.Path(), report);
    std::printf("%s: %d failures\n", report.Failures() ? "FAILED" : "passed", report.Failures());
    return report.Failures() ? 1 : 0;
}
