#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "tests/support/kit/KitHub.h"

// The kit cannot see the game: the suite brings a game manager that only adds its type, so that
// game resets can be raised.
namespace ZantrelSDKSlim {
class GameManager : public GameManagerV1::GameManagerBase {
    DW_COMPONENT(GameManager, "ZantrelSDKSlim.GameManager")
};
}  // namespace ZantrelSDKSlim

namespace {

using engine::SceneObject;
using test_support::TestWorld;
using ZantrelSDKSlim::PoolConfig;
using ZantrelSDKSlim::PoolManager;

constexpr const char* kPrebakeError =
    "Instantiating on Init. Please prebake to save some resources.";

/// Counts the copies made from templates: every template root carries one.
class MadeFromTemplate : public engine::Component {
    DW_COMPONENT(MadeFromTemplate, "Test.MadeFromTemplate")

public:
    static inline int s_Created = 0;
    void OnCreated() override { ++s_Created; }
};

/// The lifecycle rig with a pool manager placed on "PoolManager"; nothing is created before
/// Start().
class PoolRig {
public:
    PoolRig() {
        MadeFromTemplate::s_Created = 0;
        rig.world.Types().RegisterComponent<MadeFromTemplate>();
        poolObject = rig.world.CreateObject("PoolManager");
        pool = TestWorld::Place<PoolManager>(poolObject);
    }

    engine::Template* MakeTemplate(const std::string& name) {
        return rig.AddTemplate(
            {{"name", name}, {"components", {{{"type", "Test.MadeFromTemplate"}}}}});
    }
    PoolConfig& Config() { return pool->PoolItemsDefinition[ePoolType::PerProject]; }
    std::vector<SceneObject*> Available() {
        std::vector<SceneObject*> out;
        for (const auto& ref : pool->AvailableObjects[ePoolType::PerProject].List)
            out.push_back(ref.Get());
        return out;
    }
    size_t ActiveCount() { return pool->ActiveObjects[ePoolType::PerProject].List.size(); }
    engine::Transform* TypeHolder() { return pool->PoolHolderType[ePoolType::PerProject].Get(); }
    int Errors(const std::string& text) { return rig.log->Count(text); }

    test_support::KitWorld<ZantrelSDKSlim::GameManager> rig;
    SceneObject* poolObject = nullptr;
    PoolManager* pool = nullptr;
};

class PoolManagerTest : public ::testing::Test, public PoolRig {};

// Built at start from a list of two templates over three passes: six inactive copies, two per
// pass, under Pool Holder/PerProject; while playing that logs the prebake error.
TEST_F(PoolManagerTest, BuildsAtStartWithOneCopyPerTemplatePerPass) {
    Config().UseList = true;
    Config().TemplateList = {MakeTemplate("Coin"), MakeTemplate("Gem")};
    Config().InitialQuantity = 3;
    rig.Start();

    ASSERT_NE(pool->PoolHolder.Get(), nullptr);
    EXPECT_EQ(pool->PoolHolder->GetSceneObject()->Name(), "Pool Holder");
    ASSERT_NE(TypeHolder(), nullptr);
    EXPECT_EQ(TypeHolder()->GetSceneObject()->Name(), "PerProject");
    EXPECT_EQ(TypeHolder()->Parent(), pool->PoolHolder.Get());
    std::vector<SceneObject*> objects = Available();
    ASSERT_EQ(objects.size(), 6u);
    const char* names[] = {"PerProject Pool 0", "PerProject Pool 0", "PerProject Pool 1",
                           "PerProject Pool 1", "PerProject Pool 2", "PerProject Pool 2"};
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->Name(), names[i]);
        EXPECT_FALSE(objects[i]->ActiveSelf());
        EXPECT_EQ(objects[i]->GetTransform()->Parent(), TypeHolder());
    }
    EXPECT_EQ(ActiveCount(), 0u);
    EXPECT_EQ(MadeFromTemplate::s_Created, 6);
    EXPECT_EQ(Errors(kPrebakeError), 1);
}

// Holders already under the manager: as many type holders as types are reused as they are,
// without a copy or an error; another count throws them away and builds everything again.
TEST(PoolManager, PrebakedHoldersAreReusedOnlyWhenTheCountMatches) {
    struct Case {
        int typeHolders;
        bool reused;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.typeHolders);
        PoolRig fresh;
        fresh.Config().Template = fresh.MakeTemplate("Coin");
        fresh.Config().InitialQuantity = 2;
        engine::World& world = fresh.rig.world;
        SceneObject* holder = world.CreateObject("Pool Holder", fresh.poolObject->GetTransform());
        fresh.pool->PoolHolder = holder->GetTransform();
        std::vector<SceneObject*> prebaked;
        for (int h = 0; h < c.typeHolders; ++h) {
            SceneObject* typeHolder =
                world.CreateObject(h == 0 ? "PerProject" : "Other", holder->GetTransform());
            for (int i = 0; i < 2; ++i) {
                SceneObject* o = world.CreateObject("PerProject Pool " + std::to_string(i),
                                                    typeHolder->GetTransform());
                o->SetActive(false);
                if (h == 0) prebaked.push_back(o);
            }
        }
        fresh.rig.Start();

        EXPECT_EQ(MadeFromTemplate::s_Created, c.reused ? 0 : 2);
        EXPECT_EQ(fresh.Errors(kPrebakeError), c.reused ? 0 : 1);
        std::vector<SceneObject*> objects = fresh.Available();
        ASSERT_EQ(objects.size(), 2u);
        if (c.reused) {
            EXPECT_EQ(objects, prebaked);
        }
        EXPECT_EQ(fresh.pool->PoolHolder->ChildCount(), 1);
        EXPECT_EQ(fresh.poolObject->GetTransform()->ChildCount(), 1);
    }
}

// Outside play (a prebake tool) building the pools logs nothing.
TEST_F(PoolManagerTest, PrebakingOutsidePlayLogsNothing) {
    rig.world.App().SetIsPlaying(false);
    Config().Template = MakeTemplate("Coin");
    Config().InitialQuantity = 1;
    rig.Start();
    EXPECT_EQ(Available().size(), 1u);
    EXPECT_EQ(Errors(kPrebakeError), 0);
}

// Dequeue hands out the last available object, placed and active; an empty pool makes a new copy
// on every Dequeue. Queue takes an object back once, however often it is given.
TEST_F(PoolManagerTest, DequeueGrowsThePoolAndQueueKeepsOneEntry) {
    Config().Template = MakeTemplate("Coin");
    Config().InitialQuantity = 2;
    rig.Start();
    std::vector<SceneObject*> prebuilt = Available();

    SceneObject* a = pool->Dequeue(ePoolType::PerProject, {3, 0, 4});
    ASSERT_EQ(a, prebuilt[1]);
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_EQ(a->GetTransform()->Position(), engine::Vec3(3, 0, 4));
    SceneObject* b = pool->Dequeue(ePoolType::PerProject);
    EXPECT_EQ(b, prebuilt[0]);
    SceneObject* c = pool->Dequeue(ePoolType::PerProject);
    SceneObject* d = pool->Dequeue(ePoolType::PerProject);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(c, d);
    EXPECT_EQ(c->Name(), "PerProject Pool ");
    EXPECT_EQ(c->GetTransform()->Parent(), TypeHolder());
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_EQ(MadeFromTemplate::s_Created, 4);
    EXPECT_EQ(ActiveCount(), 4u);
    EXPECT_TRUE(Available().empty());

    a->GetTransform()->SetParent(nullptr);
    pool->Queue(ePoolType::PerProject, a);
    pool->Queue(ePoolType::PerProject, a);
    EXPECT_EQ(Available(), std::vector<SceneObject*>{a});
    EXPECT_EQ(ActiveCount(), 3u);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(a->Name(), "PerProject Pool ");
    EXPECT_EQ(a->GetTransform()->Parent(), TypeHolder());
    EXPECT_EQ(a->GetTransform()->Position(), engine::Vec3(0, 0, 0));
    rig.Frame();
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(pool->Dequeue(ePoolType::PerProject), a);
}

// A game reset brings every handed-out object back: none listed active, all inactive under the
// type's holder, in the frames after as well.
TEST_F(PoolManagerTest, GameResetReturnsEverythingHandedOut) {
    Config().Template = MakeTemplate("Coin");
    Config().InitialQuantity = 1;
    rig.Start();
    std::vector<SceneObject*> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(pool->Dequeue(ePoolType::PerProject, {float(i), 0, 0}));
    rig.game->ResetGame();
    EXPECT_EQ(ActiveCount(), 0u);
    EXPECT_EQ(Available(), (std::vector<SceneObject*>{out[2], out[1], out[0]}));
    rig.Frame();
    for (SceneObject* o : out) {
        EXPECT_FALSE(o->ActiveSelf());
        EXPECT_EQ(o->GetTransform()->Parent(), TypeHolder());
    }
    // Off: the pool no longer follows resets.
    SceneObject* kept = pool->Dequeue(ePoolType::PerProject);
    poolObject->SetActive(false);
    rig.game->ResetGame();
    EXPECT_EQ(ActiveCount(), 1u);
    EXPECT_TRUE(kept->ActiveSelf());
}

// Missing templates and unknown types are error lines; nothing is handed out for them.
TEST(PoolManager, MissingTemplatesAndUnknownTypesAreErrors) {
    struct Case {
        bool useList;
        const char* buildError;
        const char* dequeueError;
    };
    const Case cases[] = {
        {false, "Prefab is Null. Check Pool Manager dictionary PerProject prefab.",
         "Prefab is Null. Check Pool Manager dictionary -PerProject entry."},
        {true, "Prefab is Null. Check Pool Manager dictionary PerProject prefab.",
         "Prefab List value is Null. Check Pool Manager dictionary -PerProject entry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useList);
        PoolRig fresh;
        fresh.Config().UseList = c.useList;
        if (c.useList) fresh.Config().TemplateList = {nullptr};
        fresh.Config().InitialQuantity = 2;
        fresh.rig.Start();
        EXPECT_EQ(fresh.Errors(c.buildError), 2);
        EXPECT_TRUE(fresh.Available().empty());
        EXPECT_EQ(fresh.pool->Dequeue(ePoolType::PerProject), nullptr);
        EXPECT_EQ(fresh.Errors(c.dequeueError), 1);
        EXPECT_EQ(fresh.ActiveCount(), 0u);
    }

    PoolRig r;
    r.Config().Template = r.MakeTemplate("Coin");
    r.rig.Start();
    const auto unknown = static_cast<ePoolType>(7);
    EXPECT_EQ(r.pool->Dequeue(unknown), nullptr);
    SceneObject* stray = r.rig.world.CreateObject("Stray");
    r.pool->Queue(unknown, stray);
    EXPECT_TRUE(stray->ActiveSelf());
    EXPECT_EQ(r.Errors("no pool of type 7"), 2);
}

}  // namespace
