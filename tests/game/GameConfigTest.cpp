/*
 * Checks the game's configuration: the shipped file loads without errors and its lists are long
 * enough, a list that is too short gives one named error at load, and a lookup outside a list logs
 * and returns a default. The load tests keep a fixed order: register the game types, replace the
 * config file where a case brings its own, call Loader(), then read GameConfig::Instance(). The
 * other tests fill the config structures by hand and never call Loader().
 */
#include "game/config/GameConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "tests/support/TestWorld.h"

namespace flow_test {
namespace {

using Lines = std::vector<std::string>;

class GameConfigTest : public ::testing::Test {
protected:
    // Registration comes before any Loader() call, because the config file names its type as text
    // and the loader has to know that name.
    GameConfigTest() { RegisterGameTypes(rig.world.Types()); }

    test_support::TestWorld rig;
};

TEST_F(GameConfigTest, TheShippedConfigHoldsEverythingTheGameplayIndexes) {
    rig.Loader();
    GameConfig* config = GameConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(rig.Errors(), Lines{});
    EXPECT_EQ(config->ShortLists(), Lines{});
    // File numbers have two digits: entry 7 is levels/Level07.json and entry 12 is
    // levels/Level12.json.
    for (int entry = 0; entry < GameConfig::k_LevelCount; ++entry) {
        engine::Template* level = config->Levels.LevelAt(entry);
        ASSERT_NE(level, nullptr) << entry;
        // Entry i is the course file of level i; the courses' own names are free.
        EXPECT_EQ(level->Path(), (entry < 10 ? "levels/Level0" : "levels/Level") +
                                     std::to_string(entry) + ".json");
    }
    EXPECT_GT(config->GamePlay.RotateSpeed, 0);
    EXPECT_LT(config->GamePlay.BirdMovementRandomStartSpeed,
              config->GamePlay.BirdMovementRandomEndSpeed);
    EXPECT_EQ(GameConfig::Instance(), config) << "loaded once";
}

// A list shorter than the gameplay indexes is one error at load that names it.
TEST_F(GameConfigTest, AShortListIsReportedAtLoadByName) {
    struct Case {
        const char* list;
        // Entries generated for each list. 14, 6, 3 and 3 are the least that pass, and each case
        // takes one away from a single list.
        int levels, presets, colours, materials;
    };
    const Case cases[] = {
        {"Levels.LevelList holds 13 level templates, at least 14 are needed", 13, 6, 3, 3},
        {"Camera.m_CameraVariablesEditor holds 5 camera presets, at least 6 are needed", 14, 5, 3,
         3},
        {"GamePlay.ThemeActiveColor holds 2 theme colours, at least 3 are needed", 14, 6, 2, 3},
        {"GamePlay.ThemeActiveMaterial holds 2 theme materials, at least 3 are needed", 14, 6, 3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        nlohmann::json levels = nlohmann::json::array(), presets = nlohmann::json::array();
        // Null templates are enough, since the check counts entries: 13 nulls are reported as 13
        // level templates.
        for (int i = 0; i < c.levels; ++i)
            levels.push_back({{"LevelGO", nullptr}});
        for (int i = 0; i < c.presets; ++i)
            presets.push_back({{"pos", {0, 1, 2}}});
        nlohmann::json colours = nlohmann::json::array(), materials = nlohmann::json::array();
        for (int i = 0; i < c.colours; ++i)
            colours.push_back("#FF0000");
        for (int i = 0; i < c.materials; ++i)
            materials.push_back(nullptr);
        // The two "Next" lists keep three entries in every case, so the only error comes from the
        // list under test.
        nlohmann::json file = {{"type", "GameConfig"},
                               {"fields",
                                {{"Levels", {{"LevelList", levels}}},
                                 {"Camera", {{"m_CameraVariablesEditor", presets}}},
                                 {"GamePlay",
                                  {{"ThemeActiveColor", colours},
                                   {"ThemeNextColor", {"#00FF00", "#0000FF", "#FFFFFF"}},
                                   {"ThemeActiveMaterial", materials},
                                   {"ThemeNextColorMaterial", {nullptr, nullptr, nullptr}}}}}}};
        // Each case gets its own world, so the replaced file is in place before Loader() reads it
        // and no error carries over from the case before.
        test_support::TestWorld local;
        RegisterGameTypes(local.world.Types());
        local.ReplaceFile("resources/GameConfig.json", file);
        local.Loader();
        ASSERT_NE(GameConfig::Instance(), nullptr) << "a short list does not stop the load";
        const Lines errors = local.Errors();
        EXPECT_EQ(errors, Lines{"GameConfig: 'resources/GameConfig.json': " + std::string(c.list)});
    }
}

// An index that is negative or past the end logs one error and gives a default: white for a
// colour, null for a template or material, a zero position for a preset. The valid index 0 logs
// nothing, so five errors are expected, in call order.
TEST_F(GameConfigTest, LookupsPastTheEndLogAndGiveASafeValue) {
    GameConfig config;
    config.GamePlay.ThemeActiveColor = {{1, 0, 0, 1}};
    config.Camera.m_CameraVariablesEditor.resize(2);

    EXPECT_EQ(config.GamePlay.ThemeActiveColorAt(0), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(config.GamePlay.ThemeActiveColorAt(2), engine::Color::White());
    EXPECT_EQ(config.GamePlay.ThemeNextColorAt(-1), engine::Color::White());
    EXPECT_EQ(config.GamePlay.ThemeNextColorMaterialAt(0), nullptr);
    EXPECT_EQ(config.Levels.LevelAt(14), nullptr);
    EXPECT_EQ(config.Camera.PresetAt(6).pos, engine::Vec3(0, 0, 0));
    EXPECT_EQ(rig.Errors(),
              (Lines{"GameConfig: GamePlay.ThemeActiveColor has no entry 2 (it holds 1)",
                     "GameConfig: GamePlay.ThemeNextColor has no entry -1 (it holds 0)",
                     "GameConfig: GamePlay.ThemeNextColorMaterial has no entry 0 (it holds 0)",
                     "GameConfig: Levels.LevelList has no entry 14 (it holds 0)",
                     "GameConfig: Camera.m_CameraVariablesEditor has no entry 6 (it holds 2)"}));
}

TEST_F(GameConfigTest, AResolutionMatchesInEitherOrientation) {
    ResolutionsData table;
    EXPECT_TRUE(table.IsDebugEnabled);
    EXPECT_EQ(table.GetResolutionData(1080, 1920), nullptr) << "empty table";
    // Both 1080 by 1920 rows match either orientation. The first one wins, even for 1920x1080,
    // which the copy spells exactly.
    table.m_ResolutionDatas = {
        {"HD", 720, 1280, 320}, {"Full HD", 1080, 1920, 401}, {"Full HD copy", 1920, 1080, 400}};
    // 1080x1080 shares a side with two rows but finds neither, because both sides have to match.
    const std::tuple<int, int, const char*> cases[] = {
        {1080, 1920, "Full HD"}, {1920, 1080, "Full HD"}, {1280, 720, "HD"},
        {1080, 1080, nullptr},   {0, 0, nullptr},
    };
    for (const auto& [w, h, name] : cases) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        const ResolutionsData::ResolutionData* found = table.GetResolutionData(w, h);
        if (!name) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Name, name);
    }
}

TEST_F(GameConfigTest, AResolutionReadsAsItsSizeAndShortestDpi) {
    // The dpi prints with the fewest digits that identify the float: 0.1f gives 0.1, not
    // 0.100000001.
    const std::pair<ResolutionsData::ResolutionData, const char*> cases[] = {
        {{"Full HD", 1080, 1920, 401}, "Full HD 1080, 1920, 401"},
        {{"Tall", 1125, 2436, 458.5f}, "Tall 1125, 2436, 458.5"},
        {{"Odd", 10, 20, 0.1f}, "Odd 10, 20, 0.1"},
    };
    for (const auto& [data, text] : cases) {
        EXPECT_EQ(data.ToString(), text);
        EXPECT_EQ(data.Name + " " + data.NameLabel(), text);
    }
}

TEST_F(GameConfigTest, DebugModeNeedsADevelopmentBuild) {
    DebugVariablesEditor debug;
    // The switch is off by default, so this holds in both kinds of build.
    EXPECT_FALSE(debug.DebugMode());
    debug.m_DebugMode = true;
#ifdef NDEBUG
    EXPECT_FALSE(debug.DebugMode()) << "a release build ignores the switch";
#else
    EXPECT_TRUE(debug.DebugMode());
#endif
}

}  // namespace
}  // namespace flow_test
