// fault_locked: the game plays while another process holds the preference store's write lock,
// spell after spell. No frame may wait for the lock, and once it goes nothing may be missing.
//
//   fault_locked [--levels 40] [--lock-every 3] [--max-frame-ms 50] [--keep]
//
// The bot plays the shipped game in this process, frame by frame on the fixed frame time; a
// child process takes the lock (BEGIN IMMEDIATE) after one level end and lets it go after
// `--lock-every` more, so the level completions in between are written while it is held. Between
// frames (not inside them) the lock is taken and released. The output gives the longest frame
// while the store was locked and while it was not; with `--max-frame-ms` a longer frame fails the
// check. At the end the store file must hold every level won, the one launch and every attempt.

#include <algorithm>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "tools/faults/FaultSupport.h"

namespace {

using namespace faults;

// The other process: holds the write lock between 'L' and 'U'; answers each command with a byte.
[[noreturn]] void RunLocker(const fs::path& file, int commands, int answers) {
    sqlite3* db = nullptr;
    char command = 0;
    while (::read(commands, &command, 1) == 1) {
        char answer = 'k';
        if (command == 'L') {
            if (!db && sqlite3_open(file.c_str(), &db) != SQLITE_OK) answer = 'e';
            if (db) sqlite3_busy_timeout(db, 5000);
            if (db && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                answer = 'e';
        } else if (command == 'U') {
            if (db) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        } else {
            break;
        }
        if (::write(answers, &answer, 1) != 1) break;
    }
    sqlite3_close(db);
    ::_exit(0);
}

class Locker {
public:
    explicit Locker(const fs::path& file) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            RunLocker(file, down[0], up[1]);
        }
        ::close(down[0]);
        ::close(up[1]);
        m_Commands = down[1];
        m_Answers = up[0];
    }
    ~Locker() {
        Send('Q');
        ::close(m_Commands);
        ::close(m_Answers);
        int status = 0;
        if (m_Pid > 0) ::waitpid(m_Pid, &status, 0);
    }
    bool Lock() { return Send('L') == 'k'; }
    void Unlock() { Send('U'); }

private:
    char Send(char command) {
        char answer = 0;
        if (::write(m_Commands, &command, 1) != 1) return 0;
        if (command == 'Q') return 0;
        if (::read(m_Answers, &answer, 1) != 1) return 0;
        return answer;
    }
    pid_t m_Pid = -1;
    int m_Commands = -1;
    int m_Answers = -1;
};

struct FrameTimes {
    double longestMs = 0;
    long frames = 0;
    long over50 = 0;
    void Add(double ms) {
        longestMs = std::max(longestMs, ms);
        ++frames;
        over50 += ms > 50.0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    if (!args.Bad().empty()) {
        std::fprintf(stderr,
                     "usage: fault_locked [--levels N] [--lock-every N] "
                     "[--max-frame-ms MS] [--keep]\n");
        return 2;
    }
    const int levels = static_cast<int>(args.Number("levels", 40));
    const int lockEvery = std::max(1, static_cast<int>(args.Number("lock-every", 3)));
    const long maxFrameMs = args.Number("max-frame-ms", 0);
    Scratch root("discwalk-fault-locked");
    if (args.Has("keep")) root.Keep();
    const fs::path data = root.Path() / "data";
    fs::create_directories(data);
    Report report;

    // Forked before the game starts any thread.
    Locker locker(data / "prefs.sqlite");

    auto capture = std::make_shared<engine::CaptureSink>();
    int won = 0, lost = 0, spells = 0;
    FrameTimes locked, free;
    {
        HostSettings settings;
        settings.contentDir = DefaultContentDir();
        settings.dataDir = data;
        settings.sinks.push_back(capture);
        GameHost host(settings);
        if (!host.LoadScene("Game")) {
            std::printf("FAILED: the game scene did not load\n");
            return 1;
        }
        AutoPlay bot(host);
        LevelTally tally;
        int endsSinceToggle = 0;
        bool wantLocked = false;
        tally.OnLevelEnded = [&](bool) {
            if (++endsSinceToggle >= (wantLocked ? lockEvery : 1)) {
                wantLocked = !wantLocked;
                endsSinceToggle = 0;
            }
        };
        bool isLocked = false;
        const engine::Ticks frame = engine::TicksFromSeconds(1.0 / 60.0);
        // Bounded: an hour of game time at most (a level takes about 20 s).
        for (long f = 0; f < 60L * 3600 && tally.Ended() < levels; ++f) {
            if (wantLocked != isLocked) {
                if (wantLocked) {
                    if (!locker.Lock()) report.Fail("the other process could not take the lock");
                    ++spells;
                } else {
                    locker.Unlock();
                }
                isLocked = wantLocked;
            }
            bot.BeforeFrame();
            const auto start = std::chrono::steady_clock::now();
            host.Step(frame);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            (isLocked ? locked : free).Add(ms);
        }
        if (isLocked) locker.Unlock();
        won = tally.Won();
        lost = tally.Lost();
        if (tally.Ended() < levels)
            report.Fail("only " + std::to_string(tally.Ended()) + " levels ended in an hour");
        host.NotifyQuit();
    }

    int errors = 0, lockedWarnings = 0;
    for (const auto& line : capture->Lines()) {
        if (line.level == engine::LogLevel::Error) {
            ++errors;
            report.Fail("logged: " + line.text);
        }
        if (line.text.find("is locked by another process") != std::string::npos) ++lockedWarnings;
    }
    const long long high = StoredInt(data, "HighScoreLevel").value_or(1);
    const long long launches = StoredInt(data, "GameLaunchCount").value_or(0);
    const long long attempts = StoredInt(data, "TotalAttempts").value_or(0);
    if (high != 1 + won)
        report.Fail("HighScoreLevel is " + std::to_string(high) + " after " + std::to_string(won) +
                    " levels won from level 1");
    if (launches != 1) report.Fail("GameLaunchCount is " + std::to_string(launches));
    if (attempts != lost)
        report.Fail("TotalAttempts is " + std::to_string(attempts) + " after " +
                    std::to_string(lost) + " levels lost");
    if (spells > 0 && lockedWarnings == 0) report.Fail("the store was locked but never said so");

    std::printf(
        "locked: %d levels (%d won, %d lost), the store locked in %d spells; frames while "
        "locked %ld, longest %.2f ms, over 50 ms %ld; frames while free %ld, longest "
        "%.2f ms, over 50 ms %ld; HighScoreLevel %lld, GameLaunchCount %lld, "
        "TotalAttempts %lld\n",
        won + lost, won, lost, spells, locked.frames, locked.longestMs, locked.over50, free.frames,
        free.longestMs, free.over50, high, launches, attempts);
    if (maxFrameMs > 0 && std::max(locked.longestMs, free.longestMs) > maxFrameMs)
        report.Fail("a frame took longer than " + std::to_string(maxFrameMs) + " ms");
    std::printf("%s: %d failures\n", report.Failures() ? "FAILED" : "passed", report.Failures());
    return report.Failures() ? 1 : 0;
}
