// Live tuning: an edited tuning, settings or course file taken into the running game between
// frames once the validator's checks pass, and a refused one changing nothing; and the watcher
// that notices the edits.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/AutoPlay.h"
#include "app/live/TuningEdits.h"
#include "app/live/TuningWatcher.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/eventHandler.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"

namespace {

using nlohmann::json;
using ZantrelSDKSlim::GameManager;

constexpr double kFrame = 1.0 / 60;
const std::string kConfig = "resources/GameConfig.json";
const std::string kCourse = "levels/Level01.json";  // level 1's course

json Shipped(const std::string& path) {
    return json::parse(test_support::ReadFile(std::filesystem::path(DW_CONTENT_DIR) / path));
}

class LiveTuning : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.host->LoadScene("Game"));
        // The level is built in the first frame and counts its capsules in the second.
        Step(2);
        game = rig.host->World().FindObjectOfType<GameManager>();
        ASSERT_NE(game, nullptr);
        pair = game->EventHandlerSC.Get();
        ASSERT_NE(pair, nullptr);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            rig.host->World().StepSeconds(kFrame);
    }
    /// The swinging disc's bearing round the pivot, degrees.
    double Bearing() const {
        const engine::Vec3 d = pair->SwingingDisc()->Position() - pair->PivotDisc()->Position();
        return std::atan2(d.z, d.x) * 180.0 / M_PI;
    }
    /// Degrees the swing turns in the next frame.
    double TurnOfNextFrame() {
        const double before = Bearing();
        Step(1);
        return std::abs(std::remainder(Bearing() - before, 360.0));
    }
    /// The welcome tap (the bot's, once the splash lets it through), then the entrance and the
    /// move out: the pair swings freely.
    void StartSwinging() {
        AutoPlay bot(*rig.host);
        for (int i = 0; i < 600 && game->m_IsFirstStart; ++i) {
            bot.BeforeFrame();
            Step(1);
        }
        for (int i = 0; i < 300 && !pair->IsSettled; ++i)
            Step(1);
        ASSERT_TRUE(pair->IsSettled);
        // The second disc's move out (half a second) is over.
        Step(40);
    }
    bool Apply(const std::string& path, const json& doc) { return edits.Apply(path, doc.dump()); }
    int Capsules() {
        return static_cast<int>(rig.host->World().FindObjectsOfType<CapsuleContoller>().size());
    }

    app_test::HostRig rig;
    TuningEdits edits{*rig.host};
    GameManager* game = nullptr;
    eventHandler* pair = nullptr;
};

// The swing takes the new speed from the very next frame and keeps it; each refused edit leaves
// every value as it was (an edit with one bad value among good ones applies none of them).
TEST_F(LiveTuning, AnEditChangesTheSwingFromTheNextFrameARefusedOneNothing) {
    StartSwinging();
    EXPECT_NEAR(TurnOfNextFrame(), 200 * kFrame, 1e-3);
    json config = Shipped(kConfig);
    config["fields"]["GamePlay"]["RotateSpeed"] = 300;
    ASSERT_TRUE(Apply(kConfig, config));
    EXPECT_TRUE(rig.log->Contains("Live tuning: took resources/GameConfig.json"));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NEAR(TurnOfNextFrame(), 300 * kFrame, 1e-3) << "frame " << frame << " after";

    struct Broken {
        const char* what;
        std::string bytes;
        const char* line;
    };
    auto with = [&](auto change) {
        json c = config;
        change(c["fields"]);
        return c.dump();
    };
    const Broken broken[] = {
        {"not JSON", "{\"type\": \"GameConfig\",", "resources/GameConfig.json: JSON syntax error"},
        {"a speed of none", with([](json& f) { f["GamePlay"]["RotateSpeed"] = -5; }),
         "GameConfig: GamePlay.RotateSpeed must be above 0"},
        {"a good speed beside a bad gap", with([](json& f) {
             f["GamePlay"]["RotateSpeed"] = 500;
             f["GamePlay"]["DiscDistance"] = 0.1;
         }),
         "GameConfig: GamePlay.DiscDistance must be above 0.4"},
        {"a speed that is no number", with([](json& f) { f["GamePlay"]["RotateSpeed"] = "fast"; }),
         "RotateSpeed"},
        {"a field the tuning has not", with([](json& f) { f["GamePlay"]["RotateSpeeed"] = 500; }),
         "RotateSpeeed"},
        {"too few courses", with([](json& f) {
             json& list = f["Levels"]["LevelList"];
             list.erase(list.begin() + 3, list.end());
         }),
         "Levels.LevelList holds 3 level templates"},
    };
    for (const Broken& b : broken) {
        rig.log->Clear();
        EXPECT_FALSE(edits.Apply(kConfig, b.bytes)) << b.what;
        EXPECT_TRUE(
            rig.log->Contains("Live tuning: resources/GameConfig.json refused, the old "
                              "values stay: "))
            << b.what;
        EXPECT_TRUE(rig.log->Contains(b.line)) << b.what;
        EXPECT_EQ(GameConfig::Instance()->GamePlay.RotateSpeed, 300) << b.what;
        EXPECT_FLOAT_EQ(GameConfig::Instance()->GamePlay.DiscDistance, 1.2f) << b.what;
        EXPECT_EQ(GameConfig::Instance()->Levels.LevelList.size(), 14u) << b.what;
        EXPECT_NEAR(TurnOfNextFrame(), 300 * kFrame, 1e-3) << b.what;
    }
}

// A course edit leaves the level being played alone and plays from the course's next load; the
// copy it is checked on counts no capsule, then or later. A refused course is never played.
TEST_F(LiveTuning, ACourseEditPlaysFromItsNextLoadARefusedOneNever) {
    ASSERT_EQ(game->CapsuleCount, 5);
    json course = Shipped(kCourse);
    json& root = course["objects"][0];
    root["children"].erase(4);
    root["components"][0]["fields"]["Count"] = 4;
    ASSERT_TRUE(Apply(kCourse, course));
    EXPECT_TRUE(rig.log->Contains(
        "Live tuning: took levels/Level01.json; the course plays it from its next load"));
    Step(3);
    EXPECT_EQ(game->CapsuleCount, 5) << "the level being played keeps its course";
    EXPECT_EQ(Capsules(), 5);

    auto reload = [&] {
        rig.host->Input().PressKey(engine::Key::LeftShift);
        rig.host->Input().TapKey(engine::Key::R);
        Step(1);
        rig.host->Input().ReleaseKey(engine::Key::LeftShift);
        Step(3);
    };
    reload();
    EXPECT_EQ(game->CapsuleCount, 4);
    EXPECT_EQ(Capsules(), 4);

    json miscounted = course;
    miscounted["objects"][0]["components"][0]["fields"]["Count"] = 5;
    json rootless = {{"objects", json::array()}};
    for (const auto& [doc, line] :
         {std::pair{miscounted, "levels/Level01.json: Count says 5 but the level holds 4 capsules"},
          std::pair{rootless, "must hold exactly one root object"}}) {
        rig.log->Clear();
        EXPECT_FALSE(Apply(kCourse, doc)) << line;
        EXPECT_TRUE(rig.log->Contains(line)) << line;
        Step(2);
        EXPECT_EQ(game->CapsuleCount, 4) << line;
        reload();
        EXPECT_EQ(game->CapsuleCount, 4) << line;
        EXPECT_EQ(Capsules(), 4) << line;
    }
}

// The kit's settings take effect at once; a check's warning is a warning line, not a refusal.
TEST_F(LiveTuning, SettingsApplyAtOnceAndAWarningRefusesNothing) {
    json settings = Shipped("resources/GameSettings.json");
    settings["fields"]["General"]["GooglePlayId"] = "com.discwalk.other";
    ASSERT_TRUE(Apply("resources/GameSettings.json", settings));
    EXPECT_EQ(GameSettings::Instance()->General.GooglePlayId, "com.discwalk.other");
    settings["fields"]["General"]["GooglePlayId"] = "";
    ASSERT_TRUE(Apply("resources/GameSettings.json", settings));
    EXPECT_EQ(GameSettings::Instance()->General.GooglePlayId, "");
    EXPECT_EQ(rig.log->Count("Live tuning: resources/GameSettings.json: GameSettings: "
                             "General.GooglePlayId is empty"),
              1);
    EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 0);
}

TEST(LiveTuningFiles, TheTuningTheSettingsAndTheCoursesAreTaken) {
    for (const char* taken : {"resources/GameConfig.json", "resources/GameSettings.json",
                              "levels/Level00.json", "levels/Level13.json"})
        EXPECT_TRUE(TuningEdits::Takes(taken)) << taken;
    for (const char* other :
         {"resources/SDKVersions.json", "scenes/Game.json", "levels/deeper/Level01.json",
          "levels/Level01.txt", "templates/Splash.json"})
        EXPECT_FALSE(TuningEdits::Takes(other)) << other;
}

// The watcher, looked by hand: an edit is taken once two looks read it the same, with the
// original bytes the first time only; a save in two writes is taken whole; bytes written again
// unchanged are no change; a file gone for a while is not one either.
TEST(TuningWatcherTest, TakesAnEditOnceTwoLooksAgree) {
    app_test::TempDir dir;
    std::filesystem::create_directories(dir / "resources");
    std::filesystem::create_directories(dir / "levels");
    auto write = [&](const std::string& path, const std::string& bytes) {
        std::ofstream(dir / path, std::ios::binary | std::ios::trunc) << bytes;
    };
    write("resources/GameConfig.json", "config 1");
    write("levels/Level01.json", "course 1");
    write("resources/Other.json", "not watched");
    TuningWatcher watcher(dir.Path(), /*worker=*/false);

    write("resources/GameConfig.json", "config 2");
    write("resources/Other.json", "still not watched");
    watcher.Look();
    EXPECT_TRUE(watcher.Take().empty()) << "one look is not enough";
    watcher.Look();
    auto changes = watcher.Take();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].path, "resources/GameConfig.json");
    EXPECT_EQ(changes[0].original, "config 1");
    EXPECT_EQ(changes[0].bytes, "config 2");
    watcher.Look();
    EXPECT_TRUE(watcher.Take().empty()) << "taken once";

    write("resources/GameConfig.json", "conf");  // half a save ...
    watcher.Look();
    write("resources/GameConfig.json", "config 3");  // ... and the rest
    watcher.Look();
    watcher.Look();
    changes = watcher.Take();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].bytes, "config 3");
    EXPECT_EQ(changes[0].original, "") << "the original goes with the first change only";

    write("resources/GameConfig.json", "config 3");
    std::filesystem::remove(dir / "levels/Level01.json");
    watcher.Look();
    watcher.Look();
    EXPECT_TRUE(watcher.Take().empty());
    write("levels/Level01.json", "course 1");
    watcher.Look();
    watcher.Look();
    EXPECT_TRUE(watcher.Take().empty()) << "back as it was: no change";
}

}  // namespace
