#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

using engine::SceneObject;
using ZantrelSDKSlim::KeepAcrossLoads;

class KeepAcrossLoadsTest : public KitFixture {};

int CountNamed(const engine::Scene& scene, const std::string& name) {
    int n = 0;
    scene.ForEachObject([&](SceneObject& o) { n += o.Name() == name; });
    return n;
}

// Lights is Env's third child. Its reloaded copy has the same key and goes; a second Lights at
// another sibling index is a different object and is kept too. Quitting forgets every key.
TEST_F(KeepAcrossLoadsTest, ReloadedCopyIsDestroyedAndOtherIndexSurvives) {
    bool withStreet = false;
    m_Content.Scenes["Town"] = [&](engine::World& world) {
        SceneObject* env = world.CreateObject("Env");
        world.CreateObject("Sun", env->GetTransform());
        world.CreateObject("Fill", env->GetTransform());
        TestWorld::Place<KeepAcrossLoads>(world.CreateObject("Lights", env->GetTransform()));
        if (withStreet) {
            SceneObject* street = world.CreateObject("Street");
            TestWorld::Place<KeepAcrossLoads>(world.CreateObject("Lights", street->GetTransform()));
        }
        world.Awaken(ActiveObjects(world));
    };

    ASSERT_TRUE(m_World.LoadSceneNow("Town"));
    EXPECT_EQ(KeepAcrossLoads::PersistentObjects, std::set<std::string>{"Lights_2"});
    EXPECT_EQ(CountNamed(m_World.KeptScene(), "Lights"), 1);
    engine::Ref<SceneObject> original = m_World.KeptScene().Roots().at(0)->GetSceneObject();

    withStreet = true;
    ASSERT_TRUE(m_World.LoadSceneNow("Town"));
    Frame();
    EXPECT_TRUE(original);
    EXPECT_EQ(CountNamed(m_World.KeptScene(), "Lights"), 2);
    EXPECT_EQ(CountNamed(m_World.ActiveScene(), "Lights"), 0);
    EXPECT_EQ(m_World.FindObject("Env")->GetTransform()->ChildCount(), 2);
    EXPECT_EQ(KeepAcrossLoads::PersistentObjects, (std::set<std::string>{"Lights_0", "Lights_2"}));

    m_World.NotifyQuit();
    EXPECT_TRUE(KeepAcrossLoads::PersistentObjects.empty());
}

// Keeping an object moves it out of its parent, but every sibling keeps the key of its place as
// authored: two Lights under one parent are both kept, and kept siblings are not copied again by
// a reload.
TEST_F(KeepAcrossLoadsTest, SiblingsKeepTheKeysOfTheirAuthoredPlaces) {
    m_Content.Scenes["Town"] = [&](engine::World& world) {
        SceneObject* env = world.CreateObject("Env");
        TestWorld::Place<KeepAcrossLoads>(world.CreateObject("Lights", env->GetTransform()));
        TestWorld::Place<KeepAcrossLoads>(world.CreateObject("Lights", env->GetTransform()));
        world.CreateObject("Sun", env->GetTransform());
        TestWorld::Place<KeepAcrossLoads>(world.CreateObject("Moon", env->GetTransform()));
        world.Awaken(ActiveObjects(world));
    };

    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(m_World.LoadSceneNow("Town"));
        Frame();
        Frame();
        EXPECT_EQ(KeepAcrossLoads::PersistentObjects,
                  (std::set<std::string>{"Lights_0", "Lights_1", "Moon_3"}));
        EXPECT_EQ(CountNamed(m_World.KeptScene(), "Lights"), 2);
        EXPECT_EQ(CountNamed(m_World.KeptScene(), "Moon"), 1);
        EXPECT_EQ(CountNamed(m_World.ActiveScene(), "Lights"), 0);
        EXPECT_EQ(CountNamed(m_World.ActiveScene(), "Moon"), 0);
        EXPECT_EQ(CountNamed(m_World.ActiveScene(), "Sun"), 1);
    }
}

}  // namespace
}  // namespace kit_test
