/*
 * Checks the kit's settings objects directly, without running a game: default values, names
 * derived from lists, network switches kept as bits, the cleaning of passwords at load and the
 * comparison of plugin versions. The name and version checks run over tables of cases, so a new
 * rule is best added as a row. Where a warning is part of the result, a capture sink is attached
 * to the log before the call and its lines are counted or compared afterwards.
 */
#include "_ZantrelSDK_Slim/settings/GameSettings.h"

#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

using ZantrelSDKSlim::ePopupMode;

// The values the running game reads when an asset does not set them.
TEST(GameSettings, FreshAssetCarriesTheKitDefaults) {
    GameSettings s;
    EXPECT_FALSE(s.General.IsDebugEnabled);
    EXPECT_TRUE(s.General.AppsFlyerId.empty());
    // The whole list is compared, so order and length matter as well as the entries.
    EXPECT_EQ(s.Analytics.GameAnalyticsCustomDimensions01,
              (std::vector<std::string>{"ConfigVersion_0.1", "ConfigVersion_0.1.0",
                                        "ConfigVersion_0.2", "ConfigVersion_0.2.0",
                                        "ConfigVersion_0.3", "ConfigVersion_0.3.0"}));
    EXPECT_EQ(s.Analytics.GameAnalyticsCustomDimensions02,
              (std::vector<std::string>{"LevelComplete_1", "LevelComplete_2", "LevelComplete_3",
                                        "LevelComplete_4", "LevelComplete_5", "LevelComplete_10"}));
    EXPECT_TRUE(s.Analytics.GameAnalyticsCustomDimensions03.empty());
    EXPECT_EQ(s.RateUs.RateUsLevels, (std::vector<int>{6, 15, 25}));
    EXPECT_EQ(s.RateUs.RateUsPopupMode, ePopupMode::LevelComplete);
    // Pins the number behind the enumerator, so reordering the enum fails here even though the
    // names still compile.
    EXPECT_EQ(static_cast<int>(ePopupMode::LevelLoad), 1);
    EXPECT_EQ(s.WebTools.FeedbackQuestionLimit, 3);
    EXPECT_EQ(s.WebTools.FeedbackRewardAmount, 100);
    EXPECT_EQ(s.WebTools.FeedbackRewardCurrency, "GEMS!");
    // The unset ids are ordinary non-empty texts, and the two networks use different ones, so
    // testing for an empty string would not detect an id that was never filled in.
    EXPECT_EQ(s.AdsMediation.IronSourceAppIdAndroid, "None");
    EXPECT_EQ(s.AdsMediation.MAXRewardVideoIdAndroid, "[Please Set]");
}

// Games and studios are paired by index, and the last two fields are the names expected for each
// platform.
struct GANameCase {
    std::vector<std::string> games;
    std::vector<std::string> studios;
    std::string ios;
    std::string android;
};
// A match is written as game, " @ ", studio, while a platform without a match gives plain "None".
// In the last row both games match iOS; index 1 wins and takes the studio at index 1, "New".
const GANameCase kGANames[] = {
    {{}, {}, "None", "None"},
    {{"Disc Walk Android"}, {"Studio A"}, "None", "Disc Walk Android @ Studio A"},
    // Matches ignore case; a game beyond the studio list gets "None" as its studio.
    {{"Disc Walk android", "DISC WALK IOS"},
     {"Studio A"},
     "DISC WALK IOS @ None",
     "Disc Walk android @ Studio A"},
    // With several matches the last one wins.
    {{"Walk iOS old", "Walk iOS"}, {"Old", "New"}, "Walk iOS @ New", "None"},
};

TEST(GameSettings, GameAnalyticsNamesPickTheLastMatchingGame) {
    for (const GANameCase& c : kGANames) {
        AnalyticsEditor a;
        a.GameAnalyticsGameNames = c.games;
        a.GameAnalyticsStudioNames = c.studios;
        EXPECT_EQ(a.GAIOSName(), c.ios);
        EXPECT_EQ(a.GAAndroidName(), c.android);
    }
}

TEST(GameSettings, MediationSwitchesReadAndWriteTheirBits) {
    AdsMediationEditor ads;
    // 4 | 16 is 20: the IronSource and Superera bits are set and the MAX bit, 8, is clear.
    ads.MediationNetworks = 4 | 16;
    EXPECT_TRUE(ads.IsIronSourceEnabled());
    EXPECT_FALSE(ads.IsMAXEnabled());
    EXPECT_TRUE(ads.IsSupereraEnabled());
    ads.SetIsMAXEnabled(true);
    ads.SetIsIronSourceEnabled(false);
    // Setting 8 turns 20 into 28 and clearing 4 leaves 24, so each setter changes its own bit and
    // keeps the others.
    EXPECT_EQ(ads.MediationNetworks, 8 | 16);
}

// A password that made its way into the asset file is dropped at load, named but not shown.
TEST(GameSettings, PasswordsInTheAssetAreDroppedAtLoad) {
    engine::World world;
    auto sink = std::make_shared<engine::CaptureSink>();
    // The sink has to be in place before OnLoaded, whose warnings are counted below.
    world.GetLog().AddSink(sink);
    GameSettings s;
    s.SetPath("resources/GameSettings.json");
    s.General.KeystorePassword = "hunter2";
    s.General.AppSpecificPassword02 = "abcd-efgh";
    // A control value: the alias is not a password and has to survive the load.
    s.General.KeyAliasName = "upload";
    s.OnLoaded();
    EXPECT_TRUE(s.General.KeystorePassword.empty());
    EXPECT_TRUE(s.General.AppSpecificPassword02.empty());
    EXPECT_EQ(s.General.KeyAliasName, "upload");
    // One warning for each of the two passwords set above; fields left empty add none.
    EXPECT_EQ(sink->Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(
        sink->Contains("KeystorePassword is set in the asset 'resources/GameSettings.json'"));
    EXPECT_FALSE(sink->Contains("hunter2"));
}

struct PluginsCase {
    float expected;
    float present;
    bool outdated;
};
// The difference counts in both directions: 0.35 is newer than 0.3 and still outdated. Differences
// of 0.01 pass and 0.05 fails, so no row sits on the limit itself.
const PluginsCase kPlugins[] = {
    {0.3f, 0.3f, false}, {0.3f, 0.31f, false}, {0.3f, 0.29f, false},
    {0.3f, 0.1f, true},  {0.3f, 0.35f, true},
};

TEST(GameSettings, PluginsFolderIsOutdatedBeyondTwoHundredths) {
    for (const PluginsCase& c : kPlugins) {
        // A fresh log for each case keeps the warning counts from adding up.
        engine::Log log;
        auto sink = std::make_shared<engine::CaptureSink>();
        log.AddSink(sink);
        ZantrelSDKSlim::SDKVersions versions;
        versions.PluginsVersion = c.expected;
        EXPECT_EQ(versions.CheckPluginsFolder(c.present, log), c.outdated) << c.present;
        EXPECT_EQ(sink->Count(engine::LogLevel::Warning), c.outdated ? 1 : 0);
    }
    // A default SDKVersions supplies the expected 0.3. Comparing the full list also proves that
    // nothing else is logged and that the versions print in short form.
    engine::Log log;
    auto sink = std::make_shared<engine::CaptureSink>();
    log.AddSink(sink);
    ZantrelSDKSlim::SDKVersions().CheckPluginsFolder(0.1f, log);
    EXPECT_EQ(Texts(*sink), std::vector<std::string>{
                                "Plugins folder is outdated, make sure to copy from SDK ver 0.3 "
                                "found: 0.1"});
}

}  // namespace
}  // namespace kit_test
