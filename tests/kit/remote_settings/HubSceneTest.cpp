// The managers as a scene brings them: fields set in the file apply before the creation hooks,
// and the hub hands out the store and the remote values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/scene/SceneLoader.h"
#include "tests/kit/storage/DeviceFixture.h"

namespace {

using ZantrelSDKSlim::Managers;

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

void Write(const std::filesystem::path& path, const char* text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class HubSceneTest : public device_test::DeviceFixture {
protected:
    HubSceneTest() {
        Write(m_Content.Path() / "scenes" / "Boot.json", kScene);
        Write(m_Content.Path() / "resources" / "GameSettings.json", kSettings);
    }

    /// One start that loads the scene; false when the load failed.
    bool StartScene() {
        m_Loader.reset();  // before the world it names
        device_test::Launch& launch = Start();
        ZantrelSDKSlim::RegisterKitTypes(launch.World().Types());
        m_Loader = std::make_unique<engine::SceneLoader>(launch.World(), m_Content.Path());
        return launch.World().LoadSceneNow("Boot");
    }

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
    EXPECT_EQ(hub->Storage.Get(),
              ZantrelSDKSlim::Singleton<ZantrelSDKSlim::StorageManager>::Instance());

    EXPECT_EQ(hub->Storage->GameLaunchCount(), 1);
    EXPECT_EQ(hub->Storage->HighScoreLevel(), 3);

    auto& config = hub->RemoteSettings->FirebaseRemoteConfig;
    EXPECT_EQ(config.MaxContinueAmount.Value(), 2);
    EXPECT_EQ(config.ABTestVersion.Value(), "A");
    EXPECT_EQ(m_Launch->Prefs().GetString("FlushDeviceConfig"), "7");
    EXPECT_TRUE(
        m_Launch->Log().Contains("FirebaseRemoteConfig: Flushing DeviceConfig with version: 7"));
    EXPECT_TRUE(m_Launch->Log().Contains("MaxContinueAmount = 2\nABTestVersion = A\n"));
    EXPECT_EQ(m_Launch->ErrorCount(), 0);

    ASSERT_TRUE(StartScene());
    EXPECT_EQ(Managers::Instance()->Storage->GameLaunchCount(), 2);
    EXPECT_TRUE(m_Launch->Log().Contains("No need to Flush DeviceConfig with version: 7"));
}

}  // namespace
