// The managers as a scene brings them: fields set in the file apply before the creation hooks,
// and the hub hands out the store and the remote values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/scene/SceneLoader.h"
#include "tests/kit/storage/DeviceFixture.h"

namespace {

using ZantrelSDKSlim::Managers;

// The hub's references name objects by id that appear further down in the same file, so they have
// to be resolved after those objects are read. The values are chosen to be recognisable in the
// asserts: 2, "A", 3 and flush version "7". MaxContinueAmount gives only its default and no Key,
// while ABTestVersion gives both.
constexpr const char* kScene = R"({
  "objects": [
    {
      "id": "hub",
      "name": "Managers",
      "components": [{
        "type": "ZantrelSDKSlim.Managers",
        "fields": {"RemoteSettings": {"ref": "remote"}, "Storage": {"ref": "storage"}}
      }],
      "children": [
        {
          "id": "remote",
          "name": "RemoteSettingsManager",
          "components": [{
            "type": "ZantrelSDKSlim.RemoteSettingsManager",
            "fields": {"FirebaseRemoteConfig": {
              "FlushDeviceConfig": "7",
              "MaxContinueAmount": {"m_DefaultValue": 2},
              "ABTestVersion": {"Key": "ABTestVersion", "m_DefaultValue": "A"}
            }}
          }]
        },
        {
          "id": "storage",
          "name": "StorageManager",
          "components": [{
            "type": "ZantrelSDKSlim.StorageManager",
            "fields": {"DefaultStartlevel": 3}
          }]
        }
      ]
    }
  ]
})";

constexpr const char* kSettings =
    R"({"type": "GameSettings", "fields": {"General": {"IsDebugEnabled": true}}})";

// The stream is a temporary, closed at the end of its statement, so the text is on disk before a
// loader opens the file.
void Write(const std::filesystem::path& path, const char* text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class HubSceneTest : public device_test::DeviceFixture {
protected:
    // Written once per test, so a second StartScene in the same test reads the same files and only
    // the device's stored values differ.
    HubSceneTest() {
        Write(m_Content.Path() / "scenes" / "Boot.json", kScene);
        Write(m_Content.Path() / "resources" / "GameSettings.json", kSettings);
    }

    /// One start that loads the scene; false when the load failed.
    bool StartScene() {
        m_Loader.reset();  // before the world it names
        device_test::Launch& launch = Start();
        // Each start brings a new world with its own type registry, so the kit's types are
        // registered again, before the load that looks them up by name.
        ZantrelSDKSlim::RegisterKitTypes(launch.World().Types());
        m_Loader = std::make_unique<engine::SceneLoader>(launch.World(), m_Content.Path());
        return launch.World().LoadSceneNow("Boot");
    }

    // The loader refers to the launch's world, so it goes before Stop ends that launch.
    void TearDown() override {
        m_Loader.reset();
        Stop();
    }

    device_test::TempDir m_Content;
    std::unique_ptr<engine::SceneLoader> m_Loader;
};

TEST_F(HubSceneTest, TheHubReachesTheStoreAndTheRemoteValuesAsTheSceneSetThem) {
    ASSERT_TRUE(StartScene());
    Managers* hub = Managers::Instance();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hub->Storage);
    ASSERT_TRUE(hub->RemoteSettings);
    // The scene's reference and the singleton must lead to one and the same store.
    EXPECT_EQ(hub->Storage.Get(),
              ZantrelSDKSlim::Singleton<ZantrelSDKSlim::StorageManager>::Instance());

    EXPECT_EQ(hub->Storage->GameLaunchCount(), 1);
    // Nothing is stored on a first launch, so the level comes from the scene's DefaultStartlevel
    // of 3.
    EXPECT_EQ(hub->Storage->HighScoreLevel(), 3);

    auto& config = hub->RemoteSettings->FirebaseRemoteConfig;
    EXPECT_EQ(config.MaxContinueAmount.Value(), 2);
    EXPECT_EQ(config.ABTestVersion.Value(), "A");
    // The flush leaves its version behind in the preferences; the second start below compares
    // against it.
    EXPECT_EQ(m_Launch->Prefs().GetString("FlushDeviceConfig"), "7");
    EXPECT_TRUE(
        m_Launch->Log().Contains("FirebaseRemoteConfig: Flushing DeviceConfig with version: 7"));
    // One string with line breaks, so the two values must be logged next to each other and in this
    // order.
    EXPECT_TRUE(m_Launch->Log().Contains("MaxContinueAmount = 2\nABTestVersion = A\n"));
    EXPECT_EQ(m_Launch->ErrorCount(), 0);

    // The stored preferences carry over to this start but the objects do not: hub and config
    // belong to the previous world and must not be used past here, which is why the instance is
    // fetched again.
    ASSERT_TRUE(StartScene());
    EXPECT_EQ(Managers::Instance()->Storage->GameLaunchCount(), 2);
    EXPECT_TRUE(m_Launch->Log().Contains("No need to Flush DeviceConfig with version: 7"));
}

// The rate-us switch of the settings asset is the remote value, stored under its own key.
TEST_F(HubSceneTest, RateUsSwitchOfTheSettingsIsTheStoredRemoteValue) {
    ASSERT_TRUE(StartScene());
    GameSettings* settings = SingletonAsset<GameSettings>::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->RateUs.IsRateUsEnabled());
    // The switch reads true from its default, and reading it stores nothing.
    EXPECT_FALSE(m_Launch->Prefs().HasKey("IsRateUsEnabled"));

    settings->RateUs.SetIsRateUsEnabled(false);
    // The fallback of -1 tells a stored 0 from a key that is absent.
    EXPECT_EQ(m_Launch->Prefs().GetInt("IsRateUsEnabled", -1), 0);
    EXPECT_FALSE(settings->RateUs.IsRateUsEnabled());
    EXPECT_FALSE(
        Managers::Instance()->RemoteSettings->FirebaseRemoteConfig.IsRateUsEnabled.Value());

    // What the device stored outlives the run, until a flush.
    ASSERT_TRUE(StartScene());
    EXPECT_FALSE(SingletonAsset<GameSettings>::Instance()->RateUs.IsRateUsEnabled());
    // Writing the preference behind the setting's back shows that each read goes to the store: the
    // value turns from false to true without a new start.
    m_Launch->Prefs().SetInt("IsRateUsEnabled", 1);
    EXPECT_TRUE(SingletonAsset<GameSettings>::Instance()->RateUs.IsRateUsEnabled());
}

// The editor's views of the hub read and write the hub itself.
TEST_F(HubSceneTest, SettingsViewsGoToTheHub) {
    ASSERT_TRUE(StartScene());
    GameSettings* settings = SingletonAsset<GameSettings>::Instance();
    Managers* hub = Managers::Instance();
    // The 2 is the scene's MaxContinueAmount, reached through the hub's remote settings.
    EXPECT_EQ(settings->AdsMediation.MaxContinueAmount(), 2);
    EXPECT_EQ(settings->RemoteSettings.RemoteSettingsManager(), hub->RemoteSettings.Get());
    settings->RemoteSettings.SetRemoteSettingsManager(nullptr);
    EXPECT_FALSE(hub->RemoteSettings);
    // With the hub's reference cleared the view falls back to 0 instead of failing.
    EXPECT_EQ(settings->AdsMediation.MaxContinueAmount(), 0);
    // The scene gives the hub no analytics manager, so this view yields null.
    EXPECT_EQ(settings->Analytics.AnalyticsManager(), nullptr);
}

}  // namespace
