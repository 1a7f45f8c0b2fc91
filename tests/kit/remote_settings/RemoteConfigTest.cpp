/*
 * Checks how remote settings live in the device's preference store: built-in defaults, stored
 * overrides, and the flush that drops them when a build carries a new flush version. The fixture
 * starts the app repeatedly over one data folder, so what one start stores the next one reads,
 * while the log begins afresh. A managed start logs in a fixed order that the cases rely on: flush
 * decision, list of values, then the OnEnable line. The last part feeds JSON into a settings
 * object and checks which fields change and what is logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfig.h"
#include "_ZantrelSDK_Slim/remote_settings/GameDataRemoteSettingsBase.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "tests/kit/storage/DeviceFixture.h"

namespace {

using device_test::Launch;
using ZantrelSDKSlim::FirebaseRemoteConfig;
using ZantrelSDKSlim::RemoteSettingsManager;

// The order counts as well as the names, since the collected defaults are compared with this list
// element by element. The flush case also walks it to prove that no remote key is left behind.
const std::vector<std::string> kRemoteKeys = {
    "ConfigVersion",
    "MaxContinueAmount",
    "ABTestVersion",
    "IsAdsEnabled",
    "IsBannerEnabled",
    "IsInterstitialEnabled",
    "InterstitalSessionStartEnabled",
    "InterstitialLevelCompleteCounter",
    "InterstitialLevelFailedCounter",
    "InterstitialMinLevel",
    "IsRewardVideosEnabled",
    "RewardVideoCoolDown",
    "InterstitialCoolDown",
    "IsTestSuiteEnabled",
    "IsRateUsEnabled",
};

// One string holds the entire list because the manager logs it as a single entry, in the order of
// kRemoteKeys. An empty text value prints nothing after the equals sign, and booleans print as
// True or False.
const std::string kDefaultList =
    "Firebase-RemoteConfig-DefaultValues (Vars: 15):\n"
    "ConfigVersion = 0.1\n"
    "MaxContinueAmount = 1\n"
    "ABTestVersion = \n"
    "IsAdsEnabled = True\n"
    "IsBannerEnabled = False\n"
    "IsInterstitialEnabled = False\n"
    "InterstitalSessionStartEnabled = False\n"
    "InterstitialLevelCompleteCounter = 0\n"
    "InterstitialLevelFailedCounter = 0\n"
    "InterstitialMinLevel = 0\n"
    "IsRewardVideosEnabled = True\n"
    "RewardVideoCoolDown = 0\n"
    "InterstitialCoolDown = 0\n"
    "IsTestSuiteEnabled = False\n"
    "IsRateUsEnabled = True\n";

std::vector<std::string> KeysOf(const ZantrelSDKSlim::RemoteConfigDefaults& defaults) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : defaults)
        keys.push_back(key);
    return keys;
}

class RemoteConfigTest : public device_test::DeviceFixture {
protected:
    FirebaseRemoteConfig& StartManager() {
        // The component goes onto an active object, so flush and printing are over when this
        // returns. The reference points into the manager and dies with its launch: after the next
        // start it must not be used.
        return Start().Add<RemoteSettingsManager>("RemoteSettings")->FirebaseRemoteConfig;
    }
    /// A start of a build whose flush version is `version`; the manager is configured before its
    /// creation hook runs, as a scene would.
    FirebaseRemoteConfig& StartBuild(const std::string& version) {
        Launch& launch = Start();
        engine::SceneObject* object = launch.World().CreateObject("RemoteSettings");
        // On an active object AddComponent would run the creation hook at once, and the flush
        // would be decided before the version below is assigned. Switching the object back on is
        // what triggers the hook.
        object->SetActive(false);
        auto* manager = object->AddComponent<RemoteSettingsManager>();
        manager->FirebaseRemoteConfig.FlushDeviceConfig = version;
        object->SetActive(true);
        return manager->FirebaseRemoteConfig;
    }
};

TEST_F(RemoteConfigTest, FirstStartFlushesStoresTheVersionAndPrintsTheDefaults) {
    FirebaseRemoteConfig& config = StartManager();
    // Compared with the whole log, so one extra or reordered line fails the case.
    const std::vector<std::string> expected = {
        "FirebaseRemoteConfig: Flushing DeviceConfig with version: 1", kDefaultList,
        "RemoteSettingsManager: OnEnable"};
    EXPECT_EQ(m_Launch->LogTexts(), expected);
    EXPECT_EQ(m_Launch->Prefs().GetString("FlushDeviceConfig"), "1");
    EXPECT_EQ(KeysOf(config.ConfigDefaults), kRemoteKeys);
    EXPECT_EQ(config.MaxContinueAmount.Value(), 1);
    EXPECT_EQ(config.ConfigVersion.Value(), "0.1");
    // Defaults are read, never written: a fetch can still tell "never stored" apart.
    for (const std::string& key : kRemoteKeys)
        EXPECT_FALSE(m_Launch->Prefs().HasKey(key)) << key;
    EXPECT_EQ(config.FetchTimeSpanHours, 6);
}

TEST_F(RemoteConfigTest, ALaterStartOfTheSameBuildKeepsTheStoredValues) {
    FirebaseRemoteConfig& first = StartManager();
    first.MaxContinueAmount.SetValue(3);
    first.ABTestVersion.SetValue("B");
    first.IsAdsEnabled.SetValue(false);

    FirebaseRemoteConfig& second = StartManager();
    // Must hold before the indexed reads below: entry 0 is the flush decision, entry 1 the printed
    // list.
    ASSERT_EQ(m_Launch->LogTexts().size(), 3u);
    EXPECT_EQ(m_Launch->LogTexts()[0],
              "FirebaseRemoteConfig: No need to Flush DeviceConfig with version: 1");
    EXPECT_EQ(second.MaxContinueAmount.Value(), 3);
    std::string list = kDefaultList;
    // Each length covers exactly the text searched for: 17 letters of the key, 3 characters for
    // the spaced equals sign and 1 digit make 21. The second replacement takes the newline along
    // (13 + 3 + 1 = 17) and puts it back after the B.
    list.replace(list.find("MaxContinueAmount = 1"), 21, "MaxContinueAmount = 3");
    list.replace(list.find("ABTestVersion = \n"), 17, "ABTestVersion = B\n");
    list.replace(list.find("IsAdsEnabled = True"), 19, "IsAdsEnabled = False");
    EXPECT_EQ(m_Launch->LogTexts()[1], list);
    // The collected map carries the stored 3, not the built-in 1. std::get throws if the entry
    // holds another type, so this also pins the value to int.
    const auto* stored = second.ConfigDefaults.Find("MaxContinueAmount");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::get<int>(*stored), 3);
}

TEST_F(RemoteConfigTest, ANewFlushVersionDeletesEveryRemoteKeyAndNothingElse) {
    FirebaseRemoteConfig& first = StartManager();
    first.MaxContinueAmount.SetValue(3);
    first.ConfigVersion.SetValue("0.7");
    first.IsRateUsEnabled.SetValue(false);
    // Every remote key stored, each with a value of its own kind.
    for (const std::string& key : kRemoteKeys) {
        // The three keys set above keep their values. ConfigVersion is one of them, so the number
        // branch below meets only integer and boolean keys.
        if (m_Launch->Prefs().HasKey(key)) continue;
        if (key == "ABTestVersion")
            m_Launch->Prefs().SetString(key, "B");
        else
            m_Launch->Prefs().SetInt(key, 5);
    }
    // These keys share the store with the remote ones but are not remote settings, so a flush that
    // wiped the whole store would be caught here.
    m_Launch->Prefs().SetInt("HighScoreLevel", 8);
    m_Launch->Prefs().SetInt("FeedbackPopupOpenBasicLogic_LastLevelShown", 4);

    FirebaseRemoteConfig& second = StartBuild("2");
    for (const std::string& key : kRemoteKeys)
        EXPECT_FALSE(m_Launch->Prefs().HasKey(key)) << key;
    EXPECT_EQ(m_Launch->Prefs().GetString("FlushDeviceConfig"), "2");
    EXPECT_EQ(m_Launch->Prefs().GetInt("HighScoreLevel"), 8);
    EXPECT_EQ(m_Launch->Prefs().GetInt("FeedbackPopupOpenBasicLogic_LastLevelShown"), 4);
    EXPECT_EQ(second.MaxContinueAmount.Value(), 1);
    EXPECT_TRUE(second.IsRateUsEnabled.Value());
    // The list is back to the defaults, which shows that the flush ran before the values were
    // read: otherwise MaxContinueAmount would still print 3.
    const std::vector<std::string> expected = {
        "FirebaseRemoteConfig: Flushing DeviceConfig with version: 2", kDefaultList,
        "RemoteSettingsManager: OnEnable"};
    EXPECT_EQ(m_Launch->LogTexts(), expected);

    // Once flushed, that build leaves the device alone.
    second.MaxContinueAmount.SetValue(2);
    FirebaseRemoteConfig& third = StartBuild("2");
    EXPECT_EQ(third.MaxContinueAmount.Value(), 2);
    // Count matches part of a line, so the class prefix can be left out.
    EXPECT_EQ(m_Launch->Log().Count("No need to Flush DeviceConfig with version: 2"), 1);
}

TEST_F(RemoteConfigTest, AFlushVersionOfMinusOneNeverFlushesAFreshDevice) {
    // Written by one start and read by the next. The device has no flush version stored, yet "-1"
    // takes the path that deletes nothing and records no version.
    Start().Prefs().SetInt("MaxContinueAmount", 4);
    FirebaseRemoteConfig& config = StartBuild("-1");
    EXPECT_EQ(m_Launch->LogTexts().front(),
              "FirebaseRemoteConfig: No need to Flush DeviceConfig with version: -1");
    EXPECT_FALSE(m_Launch->Prefs().HasKey("FlushDeviceConfig"));
    EXPECT_EQ(config.MaxContinueAmount.Value(), 4);
}

TEST_F(RemoteConfigTest, ValueKindsReadTheStoreEveryTime) {
    Launch& launch = Start();
    auto& prefs = launch.Prefs();
    // Used without a manager, so nothing is flushed or printed; the values find the running
    // launch's store by themselves.
    FirebaseRemoteConfig config;

    struct BoolCase {
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
    };
    // Once a number is stored the default no longer matters and only 1 reads as true: a stored 2
    // gives false even with a default of true.
    const std::vector<BoolCase> bools = {
        {std::nullopt, true, true}, {std::nullopt, false, false},
        {1, false, true},           {0, true, false},
        {2, true, false},           {-1, true, false},
    };
    for (const BoolCase& c : bools) {
        prefs.DeleteKey("IsAdsEnabled");
        if (c.stored) prefs.SetInt("IsAdsEnabled", *c.stored);
        // The second argument keeps the default out of the store. Were it written, the row with 1
        // stored and a default of false would be overwritten with 0 and read false.
        config.IsAdsEnabled.SetToDefaultValue(c.defaultValue, false);
        EXPECT_EQ(config.IsAdsEnabled.Value(), c.expected)
            << "stored " << (c.stored ? std::to_string(*c.stored) : "nothing") << ", default "
            << c.defaultValue;
    }
    config.IsAdsEnabled.SetValue(true);
    EXPECT_EQ(prefs.GetInt("IsAdsEnabled", -1), 1);
    config.IsAdsEnabled.SetValue(false);
    EXPECT_EQ(prefs.GetInt("IsAdsEnabled", -1), 0);

    config.MaxContinueAmount.SetValue(-7);
    EXPECT_EQ(prefs.GetInt("MaxContinueAmount"), -7);
    // Written behind the value's back: a cached -7 would show up in the next check.
    prefs.SetInt("MaxContinueAmount", 11);
    EXPECT_EQ(config.MaxContinueAmount.Value(), 11);

    config.ConfigVersion.SetValue("1.2.3");
    EXPECT_EQ(prefs.GetString("ConfigVersion"), "1.2.3");

    // 0.25 and 1.5 have exact binary forms, so plain equality is enough for these floats.
    ZantrelSDKSlim::FirebaseRemoteConfigBase::FirebaseFloatValue ratio{"Ratio", 0.25f};
    EXPECT_EQ(ratio.Value(), 0.25f);
    ratio.SetValue(1.5f);
    EXPECT_EQ(prefs.GetFloat("Ratio"), 1.5f);
    EXPECT_EQ(ratio.Value(), 1.5f);

    // Replacing the default alone writes nothing.
    config.InterstitialMinLevel.SetToDefaultValue(4, false);
    EXPECT_FALSE(prefs.HasKey("InterstitialMinLevel"));
    EXPECT_EQ(config.InterstitialMinLevel.Value(), 4);
    EXPECT_EQ(launch.ErrorCount(), 0);
}

TEST_F(RemoteConfigTest, ADefaultSetWithUpdateIsStoredAndOutlivesARestart) {
    FirebaseRemoteConfig& first = StartManager();
    first.IsRateUsEnabled.SetToDefaultValue(false, true);
    EXPECT_EQ(m_Launch->Prefs().GetInt("IsRateUsEnabled", -1), 0);

    // The flush version is unchanged, so the stored 0 survives and wins over the built-in default,
    // which is true.
    FirebaseRemoteConfig& second = StartManager();
    EXPECT_FALSE(second.IsRateUsEnabled.Value());
    EXPECT_NE(m_Launch->LogTexts()[1].find("IsRateUsEnabled = False\n"), std::string::npos);
}

TEST_F(RemoteConfigTest, CollectingDefaultsTwiceIsAnErrorThatAddsNothing) {
    Launch& launch = Start();
    FirebaseRemoteConfig config;
    config.SetDefaults();
    ASSERT_EQ(config.ConfigDefaults.Count(), 15u);
    // The second pass meets keys that are already present. It yields one error in total, not
    // fifteen, and the count stays as it was.
    config.SetDefaults();
    EXPECT_EQ(config.ConfigDefaults.Count(), 15u);
    EXPECT_EQ(launch.Log().Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(launch.Log().Contains("ConfigVersion"));
}

TEST_F(RemoteConfigTest, TheManagerIsTheOneOwnerOfTheValues) {
    Launch& launch = Start();
    auto* manager = launch.Add<RemoteSettingsManager>();
    EXPECT_EQ(ZantrelSDKSlim::Singleton<RemoteSettingsManager>::Instance(), manager);
    // A second manager in the scene is destroyed before it can flush or print.
    launch.Add<RemoteSettingsManager>("Duplicate");
    // Carries out the queued destruction, so the count below is taken after the duplicate has
    // gone.
    launch.World().FlushDestroyQueue();
    EXPECT_EQ(launch.Log().Count("Firebase-RemoteConfig-DefaultValues"), 1);
}

}  // namespace

namespace {

// Gives the base class a baseline to load and two fields to visit. The visiting order is the order
// in the JSON output; loads is left out of Visit and so never appears there.
struct TuningSettings : ZantrelSDKSlim::GameDataRemoteSettingsBase {
    int Lives = 0;
    std::string Theme;
    int loads = 0;
    void LoadFromGameConfiguration() override {
        ++loads;
        Lives = 3;
        Theme = "Sunset";
    }
    void Visit(engine::FieldVisitor& v) override {
        engine::Field(v, "Lives", Lives);
        engine::Field(v, "Theme", Theme);
    }
};

TEST(GameDataRemoteSettings, JsonOverwritesTheFieldsItNamesAndErrorsAreLogged) {
    engine::World world;
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    TuningSettings s;
    // The baseline is loaded first and the JSON laid over it: Lives goes from 3 to 5, Theme keeps
    // "Sunset", and the unknown name is passed over without an error.
    s.Init(std::string(R"({"Lives": 5, "Unknown": true})"));
    EXPECT_EQ(s.loads, 1);
    EXPECT_EQ(s.Lives, 5);
    EXPECT_EQ(s.Theme, "Sunset");
    EXPECT_EQ(s.SettingsJsonParsedNonPretty(), R"({"Lives":5,"Theme":"Sunset"})");
    s.SetSettingsJsonParsedPretty("{\n    \"Theme\": \"Night\"\n}");
    EXPECT_EQ(s.Theme, "Night");
    EXPECT_EQ(s.SettingsJsonParsedPretty(), "{\n    \"Lives\": 5,\n    \"Theme\": \"Night\"\n}");
    EXPECT_EQ(sink->Count(engine::LogLevel::Error), 0);

    // Broken syntax and a value of the wrong type each log one error and leave Lives at 5.
    s.SetJson(R"({"Lives": )");
    s.SetJson(R"({"Lives": "many"})");
    EXPECT_EQ(s.Lives, 5);
    ASSERT_EQ(sink->Count(engine::LogLevel::Error), 2);
    EXPECT_EQ(sink->Count("GameDataRemoteSettingsBase-SetJson-JsonString error: "), 2);

    TuningSettings plain;
    // With no JSON the baseline alone remains.
    plain.Init(std::nullopt);
    EXPECT_EQ(plain.Lives, 3);
}

}  // namespace
