// Whole runs recorded and played again through the runner: a window session (a window stand-in
// with its own events and the wall clock replaced by a jittery one) replayed headless gives the
// same log, events and store; so does a session with live edits; and a replay that does not fit
// this build and content is refused with one line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "app/Runner.h"
#include "app/replay/ReplayFile.h"
#include "app/run/FrameClock.h"
#include "app/run/Presenter.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/AnalyticsTestServer.h"
#include "tests/support/DeliveryContent.h"
#include "tests/support/Files.h"

namespace {

namespace fs = std::filesystem;
using test_support::AnalyticsTestServer;
using test_support::ReadFile;

/// A window without a display: a player's tap at the screen's centre on the pumps listed, out of
/// focus for the pumps in [pauseFrom, pauseTo), and nothing drawn.
class TestWindow final : public Presenter {
public:
    TestWindow(GameHost& host, std::vector<int> taps, int pauseFrom, int pauseTo)
        : m_Host(host), m_Taps(std::move(taps)), m_PauseFrom(pauseFrom), m_PauseTo(pauseTo) {}
    bool PumpEvents() override {
        ++m_Pumps;
        for (int at : m_Taps)
            if (at == m_Pumps) m_Host.Input().Tap(m_Host.Input().ScreenSize() * 0.5f);
        return true;
    }
    bool WantsPause() const override { return m_Pumps >= m_PauseFrom && m_Pumps < m_PauseTo; }
    bool SaveScreenshot(const fs::path&) override { return false; }

private:
    GameHost& m_Host;
    std::vector<int> m_Taps;
    int m_PauseFrom, m_PauseTo;
    int m_Pumps = 0;
};

struct Outcome {
    int code = -1;
    std::string out, err, log, events;
    RunSummary summary;
};

Outcome RunIt(RunOptions o, const RunHooks& hooks = {}, const PresenterFactory& presenters = {}) {
    Outcome r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.code = RunGame(o, &r.summary, presenters, hooks);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    if (!o.logOut.empty()) r.log = ReadFile(o.logOut);
    if (!o.eventsOut.empty()) r.events = ReadFile(o.eventsOut);
    return r;
}

/// The lines of stderr that the runner wrote (the log's own lines left out).
std::vector<std::string> RunnerLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("discwalk: ")) lines.push_back(line);
    return lines;
}

std::vector<engine::PrefStore::Row> StoreOf(const fs::path& dataDir) {
    engine::Log log;
    return engine::PrefStore(dataDir, log).Rows();
}

bool SameRows(const std::vector<engine::PrefStore::Row>& a,
              const std::vector<engine::PrefStore::Row>& b) {
    auto same = [](const engine::PrefStore::Row& x, const engine::PrefStore::Row& y) {
        return x.key == y.key && x.kind == y.kind && x.type == y.type && x.integer == y.integer &&
               x.real == y.real && x.text == y.text;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

class ReplayRun : public ::testing::Test {
protected:
    /// A window session of the bot, with the window's own tap and focus loss and a script's
    /// click on nothing; its replay is kept in its data folder.
    Outcome Session(const RunHooks& extra = {}) {
        std::ofstream(dir / "session.txt") << "4 click No/Such/Button\n9 key X\n";
        RunOptions o;
        o.headless = false;
        o.scene = "Game";
        o.contentDir = content.string();
        o.dataDir = (dir / "session").string();
        o.logOut = (dir / "session.log").string();
        o.eventsOut = (dir / "session.events").string();
        o.script = (dir / "session.txt").string();
        o.autoplay = true;
        o.frames = 2400;
        RunHooks hooks = extra;
        hooks.windowClock = [] { return std::make_unique<app_test::JitteryClock>(); };
        return RunIt(o, hooks, [](GameHost& host, const RunOptions&, bool, std::string&) {
            return std::make_unique<TestWindow>(host, std::vector<int>{200, 1300}, 700, 760);
        });
    }
    /// The session's replay, headless: the same log to the letter, the same events at the same
    /// times, the same level ends and frames, the same store.
    void ExpectTheSameRunAgain(const Outcome& session) {
        Outcome replay = Replay(dir / "session" / "last.replay");
        ASSERT_EQ(replay.code, 0) << replay.err;
        EXPECT_EQ(replay.log, session.log);
        EXPECT_EQ(replay.events, session.events);
        EXPECT_EQ(replay.summary.frames, session.summary.frames);
        EXPECT_EQ(replay.summary.simulatedSeconds, session.summary.simulatedSeconds);
        EXPECT_EQ(replay.summary.levelsWon, session.summary.levelsWon);
        EXPECT_EQ(replay.summary.levelsLost, session.summary.levelsLost);
        EXPECT_TRUE(SameRows(StoreOf(dir / "replay"), StoreOf(dir / "session")));
        EXPECT_TRUE(RunnerLines(replay.err).empty()) << replay.err;
    }
    Outcome Replay(const fs::path& file, const std::string& tag = "replay") {
        RunOptions o;
        o.headless = true;
        o.replay = file.string();
        o.contentDir = content.string();
        o.dataDir = (dir / tag).string();
        o.logOut = (dir / (tag + ".log")).string();
        o.eventsOut = (dir / (tag + ".events")).string();
        return RunIt(o);
    }

    app_test::ScopedEnv display{{"SDL_VIDEODRIVER", "offscreen"}};
    app_test::TempDir dir;
    fs::path content = dir / "content";
    void SetUp() override { fs::copy(DW_CONTENT_DIR, content, fs::copy_options::recursive); }
};

// The wall clock's frames, a player's tap, a spell out of focus, a script's failed click (a log
// line of its own), the bot's taps, the remote config's answer and the installation date all
// come back: the same log to the letter, the same events at the same times, the same store.
TEST_F(ReplayRun, AWindowSessionPlaysAgainHeadlessAsItWas) {
    Outcome session = Session();
    ASSERT_EQ(session.code, 0) << session.err;
    ASSERT_GT(session.summary.levelsWon, 0) << "the bot should have won a level";
    ASSERT_NE(session.log.find("Script: line 1: click 'No/Such/Button'"), std::string::npos);
    ASSERT_NE(session.log.find("OnApplicationPause"), std::string::npos) << session.log;

    ExpectTheSameRunAgain(session);
}

// Edits made on disk while the session plays (a faster swing, a refused one, a course, settings
// with a password) are taken at the frames they were, and the replay plays the start with the
// files as they were then, although the disk now holds the edits; no password is kept.
TEST_F(ReplayRun, ASessionWithLiveEditsPlaysAgain) {
    const fs::path config = content / "resources/GameConfig.json";
    const fs::path course = content / "levels/Level02.json";
    const fs::path settings = content / "resources/GameSettings.json";
    nlohmann::json tuning = nlohmann::json::parse(ReadFile(config));
    RunHooks hooks;
    hooks.watcherByHand = true;
    hooks.beforeFrame = [&](int64_t frame) {
        if (frame == 300) {
            tuning["fields"]["GamePlay"]["RotateSpeed"] = 260;
            std::ofstream(config, std::ios::trunc) << tuning.dump(2);
        } else if (frame == 900) {
            tuning["fields"]["GamePlay"]["RotateSpeed"] = 0;
            std::ofstream(config, std::ios::trunc) << tuning.dump(2);
        } else if (frame == 1100) {
            // A password put into the kit's settings: the game drops it, and so does the replay.
            nlohmann::json c = nlohmann::json::parse(ReadFile(settings));
            c["fields"]["General"]["KeystorePassword"] = "hunter2";
            std::ofstream(settings, std::ios::trunc) << c.dump();
        } else if (frame == 1000) {
            nlohmann::json c = nlohmann::json::parse(ReadFile(course));
            c["objects"][0]["name"] = "Course2Edited";
            std::ofstream(course, std::ios::trunc) << c.dump();
        }
    };
    Outcome session = Session(hooks);
    ASSERT_EQ(session.code, 0) << session.err;
    ASSERT_NE(session.log.find("info: Live tuning: took resources/GameConfig.json"),
              std::string::npos)
        << session.log;
    ASSERT_NE(session.log.find("error: Live tuning: resources/GameConfig.json refused, the old "
                               "values stay: GameConfig: GamePlay.RotateSpeed must be above 0"),
              std::string::npos);
    ASSERT_NE(session.log.find("info: Live tuning: took levels/Level02.json"), std::string::npos);
    ASSERT_NE(session.log.find("warning: GameSettings: KeystorePassword is set in the asset"),
              std::string::npos);
    EXPECT_EQ(ReadFile(dir / "session" / "last.replay").find("hunter2"), std::string::npos)
        << "a password kept in the replay";

    ExpectTheSameRunAgain(session);
}

// A session whose settings deliver its analytics events (to a local stand-in of the services),
// with the settings edited while it plays: its replay keeps neither key, reaches no service and
// opens no delivery queue, and plays the same game (the delivery's own lines aside).
TEST_F(ReplayRun, AReplayDeliversNothingAndKeepsNoKey) {
    test_support::AnalyticsTestServer server({}, test_support::ShippedDimensions(DW_CONTENT_DIR));
    fs::remove_all(content);
    test_support::CopyContentForDelivery(DW_CONTENT_DIR, content, server);
    const fs::path settings = content / "resources/GameSettings.json";
    RunHooks hooks;
    hooks.watcherByHand = true;
    hooks.beforeFrame = [&](int64_t frame) {
        if (frame != 600) return;
        nlohmann::json c = nlohmann::json::parse(ReadFile(settings));
        c["fields"]["RateUs"]["RateUsLevels"] = {2, 3};
        std::ofstream(settings, std::ios::trunc) << c.dump(2);
    };
    Outcome session = Session(hooks);
    ASSERT_EQ(session.code, 0) << session.err;
    ASSERT_NE(session.log.find("info: Live tuning: took resources/GameSettings.json"),
              std::string::npos)
        << session.log;
    ASSERT_GT(server.Requests(AnalyticsTestServer::Route::GameAnalyticsInit), 0);
    const std::string kept = ReadFile(dir / "session" / "last.replay");
    for (const std::string& key : {server.Keys().secretKey, server.Keys().clientToken})
        EXPECT_EQ(kept.find(key), std::string::npos) << "a key kept in the replay: " << key;

    auto requests = [&] {
        int n = 0;
        for (auto route : {AnalyticsTestServer::Route::GameAnalyticsInit,
                           AnalyticsTestServer::Route::GameAnalyticsEvents,
                           AnalyticsTestServer::Route::FacebookEvents,
                           AnalyticsTestServer::Route::FacebookUsers})
            n += server.Requests(route);
        return n;
    };
    const int delivered = requests();
    Outcome replay = Replay(dir / "session" / "last.replay");
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_FALSE(fs::exists(dir / "replay" / "analytics-queue.sqlite"));
    EXPECT_EQ(requests(), delivered);
    auto game = [](const std::string& log) {
        std::string kept;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("EventDelivery: ") == std::string::npos) kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(game(replay.log), game(session.log));
    // The events as the game made them; the session's log adds the marks of the delivery's rules.
    auto unmarked = [](const std::string& events) {
        std::string calls;
        std::istringstream in(events);
        for (std::string line; std::getline(in, line);) {
            nlohmann::ordered_json call = nlohmann::ordered_json::parse(line);
            call.erase("cut");
            call.erase("rejected");
            calls += call.dump() + "\n";
        }
        return calls;
    };
    ASSERT_NE(session.events.find("\"cut\":"), std::string::npos) << "no mark to set aside";
    EXPECT_EQ(replay.events, unmarked(session.events));
    EXPECT_EQ(replay.summary.levelsWon, session.summary.levelsWon);
}

// A headless run never watches files: an edit on disk during it changes nothing of it.
TEST_F(ReplayRun, AHeadlessRunNeverWatchesFiles) {
    RunOptions o;
    o.headless = true;
    o.contentDir = content.string();
    o.dataDir = (dir / "headless").string();
    o.logOut = (dir / "headless.log").string();
    o.frames = 120;
    RunHooks hooks;
    hooks.watcherByHand = true;
    hooks.beforeFrame = [&](int64_t frame) {
        if (frame == 10) std::ofstream(content / "resources/GameConfig.json") << "{ broken";
    };
    Outcome run = RunIt(o, hooks);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.log.find("Live tuning"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(dir / "headless" / "last.replay")) << "kept only when asked";
}

/// `file`'s blocks: where each begins, the file's head not among them.
std::vector<size_t> Blocks(const std::string& file) {
    std::vector<size_t> at;
    for (size_t p = 12; p + 8 <= file.size();) {
        at.push_back(p);
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(uint8_t(file[p + i])) << (8 * i);
        p += 8 + length;
    }
    return at;
}

std::string Resealed(std::string file, size_t block) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= uint32_t(uint8_t(file[block + i])) << (8 * i);
    const uint32_t crc = replay::Crc32(file.data() + block + 8, length);
    for (int i = 0; i < 4; ++i)
        file[block + 4 + i] = char((crc >> (8 * i)) & 0xFF);
    return file;
}

// A replay that does not fit is refused before anything runs: one line, exit code 2, no run.
TEST_F(ReplayRun, AReplayOfOtherContentAnotherBuildOrDamagedIsRefusedWithOneLine) {
    RunOptions o;
    o.headless = true;
    o.contentDir = content.string();
    o.dataDir = (dir / "recorded").string();
    o.frames = 30;
    o.record = (dir / "good.replay").string();
    ASSERT_EQ(RunIt(o).code, 0);
    const std::string good = ReadFile(dir / "good.replay");
    const std::vector<size_t> blocks = Blocks(good);
    ASSERT_GE(blocks.size(), 3u);

    // The header's record begins at byte 20: its tag, then the build id's length and its 40
    // hexadecimal digits.
    std::string otherBuild = good;
    ASSERT_EQ(otherBuild[21], 40);
    otherBuild.replace(22, 40, std::string(40, '0'));
    otherBuild = Resealed(otherBuild, 12);
    std::string flipped = good;
    flipped[blocks[1] + 10] ^= 0x20;

    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    struct Case {
        const char* what;
        fs::path file;
        std::function<void()> change;
        std::string line;
    };
    const std::string level = (content / "levels/Level05.json").string();
    std::string level05;
    const Case cases[] = {
        {"a content byte changed", dir / "good.replay",
         [&] {
             level05 = ReadFile(level);
             std::string changed = level05;
             changed[changed.size() / 2] ^= 1;
             std::ofstream(level, std::ios::binary | std::ios::trunc) << changed;
         },
         "was made with other content: levels/Level05.json differs"},
        {"a content file more", dir / "good.replay",
         [&] {
             std::ofstream(level, std::ios::binary | std::ios::trunc) << level05;
             std::ofstream(content / "levels/Extra.json") << "{}";
         },
         "was made with other content: levels/Extra.json is new"},
        {"another build", write("build.replay", otherBuild),
         [&] { fs::remove(content / "levels/Extra.json"); },
         "was made by another build (0000000000000000000000000000000000000000; this one is "},
        {"a damaged block", write("flipped.replay", flipped), [] {},
         "is damaged at byte " + std::to_string(blocks[1]) +
             ": damaged: the block's check does not match"},
        {"a cut file", write("cut.replay", good.substr(0, good.size() - 3)), [] {},
         "is damaged at byte " + std::to_string(blocks.back()) + ": cut short"},
        {"a FIFO", dir / "fifo.replay", [&] { mkfifo((dir / "fifo.replay").c_str(), 0600); },
         "cannot read the replay '" + (dir / "fifo.replay").string() + "': not a regular file"},
        {"a data folder in use", dir / "good.replay",
         [&] { fs::copy(dir / "recorded", dir / "in-use", fs::copy_options::recursive); },
         "a replay plays into a new data folder; '" + (dir / "in-use").string() +
             "' holds a game's store already"},
    };
    for (const Case& c : cases) {
        c.change();
        RunOptions r;
        r.headless = true;
        r.replay = c.file.string();
        r.contentDir = content.string();
        r.dataDir =
            (dir / (std::string(c.what) == "a data folder in use" ? "in-use" : "fresh")).string();
        Outcome run = RunIt(r);
        EXPECT_EQ(run.code, 2) << c.what;
        const auto lines = RunnerLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << c.what << ": " << run.err;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.what << ": " << lines[0];
        EXPECT_EQ(run.out.find("summary:"), std::string::npos) << c.what << ": nothing runs";
    }

    // What a crash leaves, whole blocks without the end, plays to where it stops, and says so.
    const std::string crashed = good.substr(0, blocks[blocks.size() - 2]);
    RunOptions r;
    r.headless = true;
    r.replay = write("crashed.replay", crashed).string();
    r.contentDir = content.string();
    Outcome run = RunIt(r);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("stops without its end (the session did not close: a crash?); it plays "
                           "the 24 frames it holds"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.summary.frames, 24);
}

}  // namespace
