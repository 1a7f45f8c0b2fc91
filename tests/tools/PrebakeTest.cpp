/*
 * Tests the scene prebake by running it on a small scene written to disk and then playing the
 * result in a real engine world. The fixture gives each test its own content folder holding the
 * scene and the template its pool refers to, so a test may rewrite files freely. One test checks
 * the JSON writer alone, one follows the file from prebake through scene load to pool and
 * explosion behaviour, and one checks refusals. The prebake and the scene loader take the same
 * content root, so both resolve the scene and template from it.
 */
#include "tools/prebake/ScenePrebake.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"
#include "app/GameHost.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TempDir.h"
#include "tools/prebake/SceneJsonStyle.h"

namespace {

namespace fs = std::filesystem;

// A scene in the content's layout: scenery that the prebake must leave as it is, a pool of coins
// and a crate that explodes into two pieces.
constexpr const char* kScene = R"({
  "objects": [
    {
      "id": "ground",
      "name": "Ground",
      "position": [0, -1.5, 0],
      "components": [
        {
          "type": "MeshRenderer",
          "fields": {
            "mesh": 0,
            "color": [0.2, 0.5, 0.25, 1]
          }
        }
      ]
    },
    {
      "id": "pools",
      "name": "PoolManager",
      "components": [
        {
          "type": "ZantrelSDKSlim.PoolManager",
          "fields": {
            "PoolItemsDefinition": {
              "keyData": [0],
              "valueData": [
                {
                  "Template": {
                    "asset": "templates/Coin.json"
                  },
                  "InitialQuantity": 2
                }
              ]
            }
          }
        }
      ]
    },
    {
      "name": "Crate",
      "position": [4, 0, 0],
      "components": [
        {
          "type": "ZantrelSDKSlim.ExplodingObjectBase",
          "fields": {
            "ExplosionForceRange": [3, 5]
          }
        }
      ],
      "children": [
        {
          "name": "Model"
        },
        {
          "name": "Exploded Model",
          "children": [
            {
              "name": "Half",
              "position": [-0.25, 0, 0]
            },
            {
              "name": "Half",
              "position": [0.25, 0, 0]
            }
          ]
        }
      ]
    }
  ]
}
)";

// Stored at the path that the pool's "Template" names, relative to the content root.
constexpr const char* kCoin = R"({"objects": [{"name": "Coin"}]})";

// A file that cannot be opened reads as an empty string, so a missing scene shows up as a failed
// comparison, not as an error here.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces existing text. The stream is a temporary, so the file is flushed and closed before the
// function returns and the prebake can read it at once.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class PrebakeTest : public ::testing::Test {
protected:
    PrebakeTest() {
        Write(content.Path() / "scenes/Pools.json", kScene);
        Write(content.Path() / "templates/Coin.json", kCoin);
    }
    fs::path Scene() const { return content.Path() / "scenes/Pools.json"; }
    // Initialised before the constructor body writes into it, and removed with the fixture, after
    // the locals of the test body are gone.
    test_support::TempDir content{"dw-prebake"};
};

// The content's layout reads and writes back to the same text.
TEST_F(PrebakeTest, SceneLayoutRoundTrips) {
    // ordered_json keeps the keys as written; plain json would sort them, putting "components"
    // before "id", and the text could not match.
    EXPECT_EQ(prebake::WriteSceneJson(nlohmann::ordered_json::parse(kScene)), kScene);
}

// After the prebake the scene plays without building anything at start: the pool reuses its
// holders and the crate its piece lists, with no prebake error; the scenery is untouched, and a
// second run writes the same file.
TEST_F(PrebakeTest, PrebakedSceneStartsWithoutBuilding) {
    prebake::PrebakeReport report = prebake::PrebakeSceneFile(content.Path(), "scenes/Pools.json");
    ASSERT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors[0]);
    EXPECT_EQ(report.prebaked, (std::vector<std::string>{"PoolManager", "Crate"}));
    const std::string once = Read(Scene());
    // The first part of the scene, up to the line that opens the pools object: the header and the
    // whole Ground object. The prebaked file must begin with exactly these bytes.
    const std::string ground(kScene,
                             std::string_view(kScene).find("    {\n      \"id\": \"pools\""));
    EXPECT_EQ(once.substr(0, ground.size()), ground);

    ASSERT_TRUE(prebake::PrebakeSceneFile(content.Path(), "scenes/Pools.json").ok);
    EXPECT_EQ(Read(Scene()), once);

    // The sink is added before types are registered and the scene is loaded, so errors from either
    // step are counted below.
    engine::World world;
    auto log = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(log);
    RegisterAllTypes(world.Types());
    world.Services().Emplace<engine::SceneLoader>(world, content.Path());
    engine::PhysicsOf(world);
    ASSERT_TRUE(world.LoadSceneNow("Pools"));
    // The message is evaluated only on failure, when at least one line exists to index.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0) << log->Lines()[0].text;

    auto* pool = world.FindObjectOfType<ZantrelSDKSlim::PoolManager>();
    ASSERT_NE(pool, nullptr);
    auto& available = pool->AvailableObjects[ePoolType::PerProject].List;
    ASSERT_EQ(available.size(), 2u);
    EXPECT_EQ(available[0]->Name(), "PerProject Pool 0");
    EXPECT_EQ(available[1]->Name(), "PerProject Pool 1");
    EXPECT_FALSE(available[0]->ActiveSelf());
    EXPECT_EQ(pool->PoolHolderType[ePoolType::PerProject]->Parent(), pool->PoolHolder.Get());
    // Taken from the end of the list: with holders 0 and 1 available, number 1 comes out, now
    // active.
    engine::SceneObject* coin = pool->Dequeue(ePoolType::PerProject);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Name(), "PerProject Pool 1");
    EXPECT_TRUE(coin->ActiveSelf());

    auto* crate = world.FindObjectOfType<ZantrelSDKSlim::ExplodingObjectBase>();
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->ExplodedModelPieces.size(), 2u);
    // Both pieces are named "Half", so the position tells them apart: index 1 is the second child,
    // at x = 0.25.
    EXPECT_EQ(crate->ExplodedModelPiecesPos[1], engine::Vec3(0.25f, 0, 0));
    EXPECT_TRUE(crate->ExplodedModelPieces[0]->IsKinematic());
    EXPECT_EQ(crate->ExplosionForceRange, engine::Vec2(3, 5));
    crate->Explode({4, -1, 0});
    world.StepSeconds(0.02);
    EXPECT_FALSE(crate->Model->ActiveSelf());
    world.NotifyQuit();
}

// Objects that refer outside themselves, paths that leave the content folder and unreadable files
// are reported; nothing is written.
TEST_F(PrebakeTest, RefusesWhatItCannotPrebake) {
    // Swaps one field for a reference to Ground, which lies outside the crate's own subtree. The
    // text stays valid JSON, so parsing is not what fails.
    std::string outside = kScene;
    outside.replace(outside.find("\"ExplosionForceRange\": [3, 5]"),
                    std::string("\"ExplosionForceRange\": [3, 5]").size(),
                    "\"Model\": {\"ref\": \"ground\"}");
    Write(Scene(), outside);
    prebake::PrebakeReport report = prebake::PrebakeSceneFile(content.Path(), "scenes/Pools.json");
    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(report.errors.empty());
    // The pool before the crate can be prebaked, as the previous test shows, yet the file is
    // unchanged: one refused object keeps the whole scene from being written.
    EXPECT_EQ(Read(Scene()), outside);

    // One path climbs out of the folder, one is absolute (which std::filesystem's operator/ would
    // let replace the content root), and one stays inside but names no file.
    for (const char* path : {"../Pools.json", "/etc/passwd", "scenes/Missing.json"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(prebake::PrebakeSceneFile(content.Path(), path).ok);
    }
}

}  // namespace
