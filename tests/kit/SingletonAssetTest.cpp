/*
 * Checks how PluginsVersion::Instance() finds its single asset: first among the assets the world
 * holds, then through the content loader. Each test places assets in one or both of these places,
 * reads Instance() and compares the returned pointer, the loader's call count and the captured
 * log. The fixture builds a new world and loader for each test, so both the counts and the log
 * start from nothing.
 */
#include "_ZantrelSDK_Slim/core/SingletonAsset.h"

#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/settings/PluginsVersion.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

class SingletonAssetTest : public KitFixture {
protected:
    static std::unique_ptr<engine::Asset> Version(float v) {
        auto asset = std::make_unique<PluginsVersion>();
        asset->Version = v;
        return asset;
    }
    // The key must equal the type name that the lookup passes to the loader. The factory keeps its
    // own copy of v and builds a new asset on each call, so a second load would give a different
    // object.
    void ServeFromResources(float v) {
        m_Content.Resources["PluginsVersion"] = [v] {
            std::vector<std::unique_ptr<engine::Asset>> out;
            out.push_back(Version(v));
            return out;
        };
    }

    // Texts() compares whole log lines, so both messages must match the logged wording to the
    // character.
    static constexpr const char* kMissing =
        "[SingletonAsset] Something is wrong. Can't find the object - PluginsVersion. Make sure "
        "it's on the Resources folder.";
    static constexpr const char* kSeveral =
        "[SingletonAsset] You have more than 1 object of type - PluginsVersion. Choosing first.";
};

// An asset the world already holds (a scene's reference) is used without a resource load.
TEST_F(SingletonAssetTest, AssetInMemoryIsFoundWithoutLoading) {
    auto* inMemory = static_cast<PluginsVersion*>(m_World.AddAsset(Version(0.2f)));
    ServeFromResources(0.9f);
    EXPECT_EQ(PluginsVersion::Instance(), inMemory);
    EXPECT_EQ(m_Content.ResourceLoads, 0);
    EXPECT_TRUE(m_Sink->Lines().empty());
}

TEST_F(SingletonAssetTest, ResourceIsLoadedOnFirstUseOnly) {
    ServeFromResources(0.3f);
    PluginsVersion* loaded = PluginsVersion::Instance();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->Version, 0.3f);
    EXPECT_EQ(PluginsVersion::Instance(), loaded);
    EXPECT_EQ(m_Content.ResourceLoads, 1);
    EXPECT_TRUE(m_Sink->Lines().empty());
}

// A missing asset is looked for, and reported, on every access until it appears.
TEST_F(SingletonAssetTest, MissingAssetIsReportedOnEveryAccess) {
    EXPECT_EQ(PluginsVersion::Instance(), nullptr);
    EXPECT_EQ(PluginsVersion::Instance(), nullptr);
    EXPECT_EQ(Texts(*m_Sink), (std::vector<std::string>{kMissing, kMissing}));
    EXPECT_EQ(m_Sink->Count(engine::LogLevel::Error), 2);
    EXPECT_EQ(m_Content.ResourceLoads, 2);

    // Failed lookups are not remembered: the third access finds the resource, and the count
    // staying at 2 shows that it reported nothing missing.
    ServeFromResources(0.1f);
    EXPECT_NE(PluginsVersion::Instance(), nullptr);
    EXPECT_EQ(m_Sink->Count(kMissing), 2);
}

TEST_F(SingletonAssetTest, SeveralAssetsReportOnceAndTheFirstIsUsed) {
    auto* first = m_World.AddAsset(Version(0.1f));
    m_World.AddAsset(Version(0.2f));
    EXPECT_EQ(PluginsVersion::Instance(), first);
    EXPECT_EQ(PluginsVersion::Instance(), first);
    EXPECT_EQ(Texts(*m_Sink), std::vector<std::string>{kSeveral});
}

}  // namespace
}  // namespace kit_test
