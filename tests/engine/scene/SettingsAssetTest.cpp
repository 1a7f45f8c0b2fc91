/*
 * Checks assets that are loaded outside a scene, by type through the world and by path through the
 * loader. Both routes have to end at the same object, so the tests compare pointers and count
 * OnLoaded calls. Most of the data comes from the suite's fixed resources folder; the test with a
 * self-referring asset writes its own files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/scene/SceneTestSupport.h"

namespace scene_test {
namespace {

class SettingsAssetTest : public SceneFixture {
protected:
    // Finds an asset by path, or null, so tests need not depend on the order LoadResources
    // returns.
    TestSettings* ByPath(const std::vector<TestSettings*>& list, const std::string& path) {
        for (TestSettings* s : list)
            if (s->Path() == path) return s;
        return nullptr;
    }
};

TEST_F(SettingsAssetTest, ResourcesAreFoundByTypeAcrossSubfolders) {
    std::vector<TestSettings*> found = m_World.LoadResources<TestSettings>();
    ASSERT_EQ(found.size(), 2u);
    TestSettings* main = ByPath(found, "resources/TestSettings.json");
    TestSettings* extra = ByPath(found, "resources/more/Extra.json");
    ASSERT_TRUE(main && extra);
    EXPECT_EQ(main->Name(), "TestSettings");
    // The name is the file name without folder or extension.
    EXPECT_EQ(extra->Name(), "Extra");

    EXPECT_EQ(main->lives, 5);
    EXPECT_EQ(main->title, "Main");
    // 0x33, 0x66, 0x99 and 0xCC are 51, 102, 153 and 204, giving about 0.2, 0.4, 0.6 and 0.8.
    EXPECT_EQ(main->accent, (Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xCC / 255.0f}));
    EXPECT_EQ(main->scores, (std::vector<int>{10, 20}));
    EXPECT_EQ(main->volume, 0.8f) << "absent fields keep their defaults";
    EXPECT_EQ(main->fallback, nullptr);

    EXPECT_EQ(extra->volume, 0.25f);
    EXPECT_EQ(extra->lives, 3);
    EXPECT_EQ(extra->title, "untitled");
    EXPECT_EQ(extra->fallback.Get(), main) << "an asset referring to another shares it";

    // The resource of another type stays unloaded until asked for.
    EXPECT_TRUE(m_World.FindAssetsOfType<TestAudio>().empty());
    // Both are TestSettings: searching the folder for one type has not left the audio asset
    // loaded.
    EXPECT_EQ(m_World.FindAssetsOfType<engine::Asset>().size(), 2u);
    std::vector<TestAudio*> audio = m_World.LoadResources<TestAudio>();
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0]->pitch, 2.0f);
    EXPECT_EQ(audio[0]->Path(), "resources/audio/Music.json");
}

TEST_F(SettingsAssetTest, AssetsLoadOnce) {
    std::vector<TestSettings*> first = m_World.LoadResources<TestSettings>();
    std::vector<TestSettings*> second = m_World.LoadResources<TestSettings>();
    EXPECT_EQ(first, second);
    // Two files and two calls give 2 and not 4, and Extra's reference to the main settings adds
    // nothing.
    EXPECT_EQ(TestSettings::loads, 2);
    EXPECT_EQ(m_World.FindAssetsOfType<TestSettings>().size(), 2u);

    // Loading by path returns the same object, whichever way it was reached first.
    EXPECT_EQ(m_Loader.LoadAsset("resources/more/Extra.json"),
              ByPath(first, "resources/more/Extra.json"));
    // The reverse route: loaded by path first, then found by type.
    TestAudio* music = m_Loader.Load<TestAudio>("resources/audio/Music.json");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(m_World.LoadResources<TestAudio>(), std::vector<TestAudio*>{music});
    EXPECT_EQ(TestSettings::loads, 2);
}

TEST_F(SettingsAssetTest, TypedLoadOfAnotherTypeIsNull) {
    // The mismatch must not log an error either, or the fixture's tear-down would fail the test.
    EXPECT_EQ(m_Loader.Load<TestAudio>("resources/TestSettings.json"), nullptr);
    EXPECT_NE(m_Loader.Load<TestSettings>("resources/TestSettings.json"), nullptr);
}

class AssetCycleTest : public TempSceneFixture {};

TEST_F(AssetCycleTest, AssetsMayReferToEachOtherAndThemselves) {
    // Ping refers to Pong, and Pong to itself. Pong must therefore be findable by path while its
    // own fields are being read, or loading it would start again without end.
    m_Content.Write(
        "resources/Ping.json",
        R"({"type": "TestSettings", "fields": {"fallback": {"asset": "resources/Pong.json"}}})");
    m_Content.Write(
        "resources/Pong.json",
        R"({"type": "TestSettings", "fields": {"fallback": {"asset": "resources/Pong.json"}, "lives": 9}})");
    auto* ping = m_Loader.Load<TestSettings>("resources/Ping.json");
    ASSERT_NE(ping, nullptr);
    TestSettings* pong = ping->fallback.Get();
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->lives, 9);
    EXPECT_EQ(pong->fallback.Get(), pong);
    EXPECT_EQ(m_Loader.LoadAsset("resources/Pong.json"), pong);
    EXPECT_EQ(m_World.FindAssetsOfType<TestSettings>().size(), 2u);
    // One call for each file, although Pong is referred to twice and then loaded by path.
    EXPECT_EQ(TestSettings::loads, 2);
    // Checked by hand because TempSceneFixture does not look at the log on tear-down.
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace scene_test
