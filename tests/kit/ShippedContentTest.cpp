// The settings assets the build ships, read by the real content loader.
#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PluginsVersion.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "engine/scene/SceneLoader.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

// The game's runs must be readable, the asset carries no password, and the plug-in versions
// agree.
TEST(ShippedContent, SettingsAssetsLoadCleanly) {
    engine::World world;
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    ZantrelSDKSlim::RegisterKitTypes(world.Types());
    engine::SceneLoader loader(world, DW_CONTENT_DIR);

    GameSettings* settings = GameSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Path(), "resources/GameSettings.json");
    EXPECT_TRUE(settings->General.IsDebugEnabled);
    EXPECT_EQ(settings->RateUs.RateUsLevels, (std::vector<int>{6, 15, 25}));
    EXPECT_EQ(settings->RateUs.RateUsPopupMode, ZantrelSDKSlim::ePopupMode::LevelComplete);
    EXPECT_EQ(settings->Analytics.GAIOSName(), "None");

    PluginsVersion* present = PluginsVersion::Instance();
    ASSERT_NE(present, nullptr);
    ZantrelSDKSlim::SDKVersions* expected = settings->AdsMediation.SDKVersionsList();
    ASSERT_NE(expected, nullptr);
    EXPECT_FALSE(expected->CheckPluginsFolder(present->Version, world.GetLog()));

    TestWorld::Place<ZantrelSDKSlim::Managers>(world.CreateObject("Managers"));
    world.Awaken(ActiveObjects(world));
    EXPECT_TRUE(world.GetLog().Enabled());

    // Any loader error or dropped password would be a warning or an error.
    EXPECT_EQ(sink->Count(engine::LogLevel::Warning), 0) << testing::PrintToString(Texts(*sink));
    EXPECT_EQ(sink->Count(engine::LogLevel::Error), 0) << testing::PrintToString(Texts(*sink));
}

}  // namespace
}  // namespace kit_test
