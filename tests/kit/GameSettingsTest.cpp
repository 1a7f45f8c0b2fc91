/*
 * Checks the kit's settings object directly: its built-in defaults, the validation of analytics
 * delivery keys and URLs, the choice of store names from parallel lists, the mediation bit mask,
 * password handling and the plug-in version check. The tests build their settings in code and read
 * no asset file. Table-driven tests create a fresh object for each row, so nothing carries over
 * from one row to the next. Where messages matter, a capture sink is attached to a log before the
 * call under test, and the texts or their count by level are compared.
 */
#include "_ZantrelSDK_Slim/settings/GameSettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "_ZantrelSDK_Slim/settings/DeliverySettings.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

using ZantrelSDKSlim::ePopupMode;

// The values the running game reads when an asset does not set them.
TEST(GameSettings, FreshAssetCarriesTheKitDefaults) {
    // Nothing is loaded into this object, so the checks below see only what construction leaves in
    // the members. The vector comparisons are exact: reordering a default list fails as surely as
    // changing one of its values.
    GameSettings s;
    EXPECT_FALSE(s.General.IsDebugEnabled);
    EXPECT_TRUE(s.General.AppsFlyerId.empty());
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
    // The cast pins the enumerator's number, so inserting or reordering popup modes ahead of it
    // fails here even where code using the names still compiles.
    EXPECT_EQ(static_cast<int>(ePopupMode::LevelLoad), 1);
    EXPECT_EQ(s.WebTools.FeedbackQuestionLimit, 3);
    EXPECT_EQ(s.WebTools.FeedbackRewardAmount, 100);
    EXPECT_EQ(s.WebTools.FeedbackRewardCurrency, "GEMS!");
    EXPECT_EQ(s.AdsMediation.IronSourceAppIdAndroid, "None");
    EXPECT_EQ(s.AdsMediation.MAXRewardVideoIdAndroid, "[Please Set]");
    // Delivery: no keys, the services' own endpoints.
    EXPECT_FALSE(s.Analytics.DeliversToGameAnalytics());
    EXPECT_TRUE(s.Analytics.FacebookClientToken.empty());
    EXPECT_EQ(s.Analytics.GameAnalyticsUrl, "https://api.gameanalytics.com");
    EXPECT_EQ(s.Analytics.FacebookUrl, "https://graph.facebook.com/v21.0");
}

// The delivery settings' shape: each way of getting one wrong is named, by its member only.
TEST(GameSettings, DeliverySettingsOfTheWrongShapeAreNamedButNeverShown) {
    // Fills the four identity and key members with well-formed values and leaves both URLs at
    // their defaults. A case that then changes one member has that member as its only fault.
    auto configure = [](GameSettings& s) {
        s.General.FacebookAppId = "987654321012345";
        s.Analytics.GameAnalyticsGameKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
        s.Analytics.GameAnalyticsSecretKey = "0f67142917200868ae22d45d186a16eded90fe30";
        s.Analytics.FacebookClientToken = "c0ffee00c0ffee00c0ffee00c0ffee00";
    };
    // The same object is checked twice because two states are valid: no keys at all, and a
    // complete set.
    GameSettings fresh;
    EXPECT_EQ(AnalyticsDeliveryProblems(fresh), std::vector<std::string>{});
    configure(fresh);
    EXPECT_EQ(AnalyticsDeliveryProblems(fresh), std::vector<std::string>{});

    struct Case {
        std::function<void(GameSettings&)> change;
        std::string problem;
    };
    // Eleven characters, some of them not hexadecimal, so it breaks both the length and the digit
    // rule of any key member it is put in.
    const std::string secret = "SECRETVALUE";
    // Clearing the secret key alone leaves a value that is valid by itself, so the pairing rule is
    // the one that reports it. A malformed game key is still non-empty and must not trigger that
    // rule as well. The list of 21 dimensions is one past the limit of 20.
    const Case cases[] = {
        {[&](GameSettings& s) { s.Analytics.GameAnalyticsGameKey = secret; },
         "Analytics.GameAnalyticsGameKey must be empty or 32 hexadecimal digits"},
        {[&](GameSettings& s) { s.Analytics.GameAnalyticsSecretKey = secret; },
         "Analytics.GameAnalyticsSecretKey must be empty or 40 hexadecimal digits"},
        {[](GameSettings& s) { s.Analytics.GameAnalyticsSecretKey.clear(); },
         "Analytics.GameAnalyticsGameKey and GameAnalyticsSecretKey are set together or not at "
         "all"},
        {[](GameSettings& s) { s.Analytics.GameAnalyticsUrl = "https://api.gameanalytics.com/"; },
         "Analytics.GameAnalyticsUrl must be an http(s) URL without a trailing '/'"},
        {[](GameSettings& s) { s.Analytics.GameAnalyticsUrl.clear(); },
         "Analytics.GameAnalyticsUrl must be an http(s) URL without a trailing '/'"},
        {[&](GameSettings& s) { s.Analytics.FacebookClientToken = secret; },
         "Analytics.FacebookClientToken must be empty or 32 hexadecimal digits"},
        {[](GameSettings& s) { s.General.FacebookAppId = "my-app"; },
         "General.FacebookAppId must be the app's number when Analytics.FacebookClientToken is "
         "set"},
        {[](GameSettings& s) { s.Analytics.FacebookUrl = "ftp://graph.facebook.com"; },
         "Analytics.FacebookUrl must be an http(s) URL without a trailing '/'"},
        {[](GameSettings& s) { s.Analytics.GameAnalyticsCustomDimensions02.assign(21, "v"); },
         "Analytics.GameAnalyticsCustomDimensions02 has 21 values; GameAnalytics takes at most 20"},
        {[](GameSettings& s) {
             // The first value is valid and the second is one character too long, which shows that
             // the index in the message counts from zero.
             s.Analytics.GameAnalyticsCustomDimensions03 = {"ok", std::string(33, 'x')};
         },
         "Analytics.GameAnalyticsCustomDimensions03[1] must be 1 to 32 characters"},
    };
    // Comparing the whole vector demands exactly one problem per fault. It also keeps the rejected
    // value out of the text, since a message that quoted it would no longer match.
    for (const Case& c : cases) {
        GameSettings s;
        configure(s);
        c.change(s);
        EXPECT_EQ(AnalyticsDeliveryProblems(s),
                  std::vector<std::string>{"GameSettings: " + c.problem});
    }
}

// A game and its studio are paired by their index in the two lists; the last two members are the
// expected results for each platform.
struct GANameCase {
    std::vector<std::string> games;
    std::vector<std::string> studios;
    std::string ios;
    std::string android;
};
// In the last row both games match iOS, so index 1 wins and brings the studio at index 1, giving
// "Walk iOS @ New". No game there matches Android, and the result is a plain "None" with no studio
// part.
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
    // The mask starts at 20, with bits 4 and 16 set. Setting 8 gives 28 and clearing 4 gives 24,
    // so each setter must leave the other networks' bits alone.
    ads.MediationNetworks = 4 | 16;
    EXPECT_TRUE(ads.IsIronSourceEnabled());
    EXPECT_FALSE(ads.IsMAXEnabled());
    EXPECT_TRUE(ads.IsSupereraEnabled());
    ads.SetIsMAXEnabled(true);
    ads.SetIsIronSourceEnabled(false);
    EXPECT_EQ(ads.MediationNetworks, 8 | 16);
}

// A password that made its way into the asset file is dropped at load, named but not shown.
TEST(GameSettings, PasswordsInTheAssetAreDroppedAtLoad) {
    // The sink has to be attached before OnLoaded runs, or the warnings counted below would be
    // missed.
    engine::World world;
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    GameSettings s;
    s.SetPath("resources/GameSettings.json");
    s.General.KeystorePassword = "hunter2";
    s.General.AppSpecificPassword02 = "abcd-efgh";
    s.General.KeyAliasName = "upload";
    s.OnLoaded();
    // Two passwords were set, so two warnings are expected; the key alias name is not a password
    // and survives.
    EXPECT_TRUE(s.General.KeystorePassword.empty());
    EXPECT_TRUE(s.General.AppSpecificPassword02.empty());
    EXPECT_EQ(s.General.KeyAliasName, "upload");
    EXPECT_EQ(sink->Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(
        sink->Contains("KeystorePassword is set in the asset 'resources/GameSettings.json'"));
    EXPECT_FALSE(sink->Contains("hunter2"));
}

// A replay keeps a copy of the asset: every password and delivery secret in it is masked
// character for character, so the copy parses, validates and fails to parse where the file does.
TEST(GameSettings, MaskedCopiesHoldNoSecretYetKeepTheirShape) {
    struct Case {
        std::string text;
        std::string masked;
    };
    // Hexadecimal digits become 0 and other characters x, so "hunter2" turns into "xxxx0x0": its e
    // and 2 are hexadecimal. Both characters of an escape become x, which keeps the length and
    // leaves no escaped quote behind. In the last row a member name appearing as a value masks
    // nothing, while a secret whose closing quote is absent is masked to the end of the text.
    const Case cases[] = {
        {R"({"fields":{"Analytics":{"GameAnalyticsSecretKey": "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c"}}})",
         R"({"fields":{"Analytics":{"GameAnalyticsSecretKey": "0000000000000000000000000000000000000000"}}})"},
        {R"({"General":{"KeystorePassword":"hunter2","KeyAliasName":"upload"}})",
         R"({"General":{"KeystorePassword":"xxxx0x0","KeyAliasName":"upload"}})"},
        // A file that does not parse is masked too, its error where it was.
        {R"({"Analytics":{"FacebookClientToken" :
              "c0ffee00c0ffee00c0ffee00c0ffee00",,)",
         R"({"Analytics":{"FacebookClientToken" :
              "00000000000000000000000000000000",,)"},
        {R"({"AppSpecificPassword01":"a\"b\\c","KeyAliasPassword":"q"})",
         R"({"AppSpecificPassword01":"0xx0xx0","KeyAliasPassword":"x"})"},
        {R"({"GameAnalyticsSecretKey":"","AppSpecificPassword02":"pw"})",
         R"({"GameAnalyticsSecretKey":"","AppSpecificPassword02":"xx"})"},
        {R"({"KeyAliasName":"KeystorePassword","FacebookClientToken":"ab)",
         R"({"KeyAliasName":"KeystorePassword","FacebookClientToken":"00)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSettings::MaskSecrets(c.text), c.masked) << c.text;
}

struct PluginsCase {
    float expected;
    float present;
    bool outdated;
};
// The check works in both directions: 0.29 and 0.31 are within the tolerance of 0.3, while 0.35 is
// reported although it is newer.
const PluginsCase kPlugins[] = {
    {0.3f, 0.3f, false}, {0.3f, 0.31f, false}, {0.3f, 0.29f, false},
    {0.3f, 0.1f, true},  {0.3f, 0.35f, true},
};

TEST(GameSettings, PluginsFolderIsOutdatedBeyondTwoHundredths) {
    for (const PluginsCase& c : kPlugins) {
        // A new log and sink per row keep the warning count at 0 or 1 for that row alone.
        engine::Log log;
        auto sink = std::make_shared<engine::CaptureSink>();
        log.AddSink(sink);
        ZantrelSDKSlim::SDKVersions versions;
        versions.PluginsVersion = c.expected;
        EXPECT_EQ(versions.CheckPluginsFolder(c.present, log), c.outdated) << c.present;
        EXPECT_EQ(sink->Count(engine::LogLevel::Warning), c.outdated ? 1 : 0);
    }
    // Uses a default SDKVersions, so the 0.3 in the message is the built-in expected version. The
    // exact list also shows that one call writes one line, with both versions printed in short
    // form.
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
