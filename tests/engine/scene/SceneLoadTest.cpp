/*
 * Loads scenes by name into a real World and checks what the loader built: the object tree,
 * component field values, resolved references, shared assets and the moment creation hooks run.
 * Expected values mirror the JSON scenes in the suite's content folder, so a scene and its tests
 * have to change together. The Probe component carries the evidence: its visited fields show what
 * was read, and the values its hook stores show what existed at creation. The shared Journal gives
 * the order of hooks across components. Each test starts with a fresh World, and an error logged
 * during a test fails it at tear-down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/scene/SceneTestSupport.h"

namespace scene_test {
namespace {

using engine::SceneObject;

// Five roots plus Hub's Kid and Sleeper's one child make 7. Inactive objects count too.
constexpr size_t kFullObjects = 7;  // objects in scenes/Full.json

// Compares by angle with a tolerance, because a rotation built from Euler angles carries rounding
// that exact comparison of the components would trip over.
bool SameRotation(Quat a, Quat b) {
    return engine::math::Angle(a, b) < 0.01f;
}

class SceneLoadTest : public SceneFixture {};

TEST_F(SceneLoadTest, ObjectsKeepNamesTagsFlagsAndPoses) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    EXPECT_EQ(m_World.ActiveScene().Name(), "Full");
    EXPECT_EQ(m_World.ActiveScene().ObjectCount(), kFullObjects);

    std::vector<std::string> roots;
    for (engine::Transform* t : m_World.ActiveScene().Roots())
        roots.push_back(t->GetSceneObject()->Name());
    // Root order is part of the check: other tests take Sleeper as Roots()[2] and the newly loaded
    // Later as Roots().back(), so reordering the roots in the scene breaks them as well.
    EXPECT_EQ(roots, (std::vector<std::string>{"Hub", "Multi", "Sleeper", "Muted", "Later"}));

    SceneObject* hub = m_World.FindObject("Hub");
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->Tag(), "Respawn");
    EXPECT_EQ(hub->Layer(), 3);
    EXPECT_EQ(hub->GetTransform()->LocalPosition(), Vec3(1, 2, 3));
    EXPECT_TRUE(
        SameRotation(hub->GetTransform()->LocalRotation(), engine::math::Euler({0, 90, 0})));
    EXPECT_EQ(hub->GetTransform()->LocalScale(), Vec3(2, 2, 2));

    // Defaults for what a file leaves out; the quaternion form of a rotation.
    SceneObject* kid = m_World.FindObject("Hub/Kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->GetTransform()->Parent(), hub->GetTransform());
    EXPECT_EQ(kid->Tag(), "Untagged");
    EXPECT_EQ(kid->Layer(), 0);
    EXPECT_EQ(kid->GetTransform()->LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(kid->GetTransform()->LocalScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(
        SameRotation(kid->GetTransform()->LocalRotation(), engine::math::Euler({0, 90, 0})));

    // An inactive object and its child: present, not active, not created.
    engine::Transform* sleeper = m_World.ActiveScene().Roots()[2];
    // Reached by root index because FindObject skips inactive objects, as the null result for
    // "Sleeper" below confirms.
    EXPECT_FALSE(sleeper->GetSceneObject()->ActiveSelf());
    ASSERT_EQ(sleeper->ChildCount(), 1);
    SceneObject* dreamer = sleeper->GetChild(0)->GetSceneObject();
    // The child's own flag stays true. It is inactive only through its parent, which is why
    // ActiveSelf and ActiveInHierarchy differ here.
    EXPECT_TRUE(dreamer->ActiveSelf());
    EXPECT_FALSE(dreamer->ActiveInHierarchy());
    EXPECT_FALSE(sleeper->GetSceneObject()->GetComponent<Probe>()->IsCreated());
    EXPECT_FALSE(dreamer->GetComponent<Probe>()->IsCreated());
    EXPECT_EQ(m_World.FindObject("Sleeper"), nullptr);

    // A disabled component is created but not enabled.
    Probe* muted = ProbeAt("Muted");
    // The object itself is active, so the lookup by path works; just the component is switched
    // off.
    ASSERT_NE(muted, nullptr);
    EXPECT_FALSE(muted->Enabled());
    EXPECT_TRUE(muted->IsCreated());
    EXPECT_FALSE(muted->IsActiveAndEnabled());
}

TEST_F(SceneLoadTest, FieldsOfEveryKindAreRead) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    Probe* p = ProbeAt("Hub");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -4);
    EXPECT_EQ(p->speed, 2.25f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->offset, Vec3(1, -2, 0.5f));
    EXPECT_TRUE(SameRotation(p->turn, engine::math::Euler({0, 0, 90})));
    // The comparison is exact, so the loader has to arrive at the same float as 128 / 255.0f,
    // about 0.502, for the green channel.
    EXPECT_EQ(p->tint, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(p->mood, Mood::Wild);
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 4}));
    ASSERT_EQ(p->path.size(), 2u);
    EXPECT_EQ(p->path[0].label, "a");
    EXPECT_EQ(p->path[0].at, Vec3(1, 0, 0));
    EXPECT_EQ(p->path[0].weight, 2);
    EXPECT_EQ(p->path[1].label, "b");
    EXPECT_EQ(p->path[1].weight, 1) << "a field absent from a list element keeps its default";
    EXPECT_EQ(p->tuning.gain, 0.5f);
    EXPECT_FALSE(p->tuning.loud);
    EXPECT_EQ(p->tuning.home.label, "den");
    EXPECT_EQ(p->tuning.home.at, Vec3(0, 1, 0));
    // The 5 comes from Tuning's initialiser for home, while a plain Waypoint starts at 1. The
    // reader therefore has to fill the nested object in place; building a new Waypoint and
    // assigning it would give 1.
    EXPECT_EQ(p->tuning.home.weight, 5) << "absent nested field keeps its default";

    Probe* kid = ProbeAt("Hub/Kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->tint, (Color{0.25f, 0.5f, 0.75f, 1}));

    // A component with no "fields" at all is left as constructed.
    Probe* later = ProbeAt("Later");
    ASSERT_NE(later, nullptr);
    // A Probe constructed outside any world supplies the expected values, so these checks follow
    // along when a default in the class changes.
    Probe fresh;
    EXPECT_EQ(later->count, fresh.count);
    EXPECT_EQ(later->speed, fresh.speed);
    EXPECT_EQ(later->label, fresh.label);
    EXPECT_EQ(later->tint, fresh.tint);
    EXPECT_EQ(later->tuning.home.label, "home");
    EXPECT_TRUE(later->numbers.empty());
    EXPECT_EQ(later->peer, nullptr);
}

TEST_F(SceneLoadTest, ReferencesResolveIncludingForwardOnes) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    SceneObject* hub = m_World.FindObject("Hub");
    SceneObject* multi = m_World.FindObject("Multi");
    SceneObject* later = m_World.FindObject("Later");
    ASSERT_TRUE(hub && multi && later);
    // The index into this list matters below: the two probes differ in their peer, null for the
    // first and Later's Probe for the second, so a mix-up is noticed.
    std::vector<Probe*> multiProbes = multi->GetComponents<Probe>();
    ASSERT_EQ(multiProbes.size(), 2u);

    Probe* p = hub->GetComponent<Probe>();
    EXPECT_EQ(p->other.Get(), later) << "object defined later in the file";
    EXPECT_EQ(p->node.Get(), m_World.FindObject("Hub/Kid")->GetTransform()) << "an object's node";
    EXPECT_EQ(p->peer.Get(), multiProbes[1]) << "second of two components of one type";
    // The field is a Ref to the base Component, so its type alone cannot tell Multi's Probes from
    // its Late.
    EXPECT_EQ(p->part.Get(), multi->GetComponent<Late>()) << "component picked by type name";

    EXPECT_EQ(ProbeAt("Hub/Kid")->peer.Get(), p) << "the object's component of the field's type";
    EXPECT_EQ(multiProbes[0]->peer, nullptr);
    EXPECT_EQ(multiProbes[1]->peer.Get(), later->GetComponent<Probe>());
}

TEST_F(SceneLoadTest, AssetsLoadOnceAndAreShared) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    Probe* hub = ProbeAt("Hub");
    Probe* second = m_World.FindObject("Multi")->GetComponents<Probe>()[1];
    ASSERT_NE(hub->settings, nullptr);
    EXPECT_EQ(hub->settings, second->settings);
    // Two probes refer to the asset, yet OnLoaded ran once. The fixture's constructor set the
    // counter to zero, so this counts the current test's loads.
    EXPECT_EQ(TestSettings::loads, 1);
    EXPECT_EQ(m_World.FindAssetsOfType<TestSettings>().size(), 1u);
    EXPECT_EQ(hub->settings->lives, 5);
    EXPECT_EQ(hub->settings->Path(), "resources/TestSettings.json");
    EXPECT_EQ(m_Loader.LoadAsset("resources/TestSettings.json"), hub->settings.Get());

    ASSERT_NE(hub->levelTemplate, nullptr);
    EXPECT_EQ(hub->levelTemplate->RootName(), "Level");
    EXPECT_EQ(hub->levelTemplate->Path(), "levels/Level.json");

    // A second load of the scene reuses the loaded assets.
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    // hub and second belonged to the replaced scene and must not be used from here on, so the
    // checks go through the counter and the world.
    EXPECT_EQ(TestSettings::loads, 1);
    // Asking for the base type counts both assets the scene refers to: the TestSettings and the
    // level template.
    EXPECT_EQ(m_World.FindAssetsOfType<engine::Asset>().size(), 2u);
}

TEST_F(SceneLoadTest, EveryObjectExistsBeforeAnyCreationHook) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    for (const char* path : {"Hub", "Hub/Kid", "Multi", "Later"}) {
        SCOPED_TRACE(path);
        Probe* p = ProbeAt(path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->createdCount, 1);
        // Each hook saw all 7 objects, the inactive ones included. Creating objects and running
        // their hooks one at a time would have left a smaller number in the first probes.
        EXPECT_EQ(p->objectsAtCreation, kFullObjects);
    }
    // The first object's hook already sees its reference into a later object resolved.
    EXPECT_EQ(ProbeAt("Hub")->peerAtCreation, "Multi");
    EXPECT_EQ(ProbeAt("Hub")->otherAtCreation, "Later");
    // The second Probe on Multi is the one with a peer; ProbeAt would return the first.
    EXPECT_EQ(m_World.FindObject("Multi")->GetComponents<Probe>()[1]->peerAtCreation, "Later");
}

TEST_F(SceneLoadTest, CreationFollowsExecutionOrderThenHierarchy) {
    ASSERT_TRUE(m_World.LoadSceneNow("Order"));
    // Early runs at -10, Probe declares no order and lands in the middle, and Late runs at 10.
    // Within one order the hierarchy decides, so A comes before C. Going object by object would
    // have started with an entry for A.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Early B", "Early C", "Probe A", "Probe C",
                                                   "Late A", "Late D"}));
}

TEST_F(SceneLoadTest, InactiveObjectsAreCreatedOnFirstActivation) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    SceneObject* sleeper = m_World.ActiveScene().Roots()[2]->GetSceneObject();
    // Loading has already written entries for the active objects. Clearing them leaves what the
    // activation alone causes.
    Journal().clear();
    sleeper->SetActive(true);
    // Activating the parent is enough to create the child, whose own flag was already true, and
    // the parent's hook runs first.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Probe Sleeper", "Probe Dreamer"}));
}

TEST_F(SceneLoadTest, ReloadReplacesObjectsAndKeepsMovedOnes) {
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    // Held as Ref and not as a raw pointer, because a Ref compares equal to null once its object
    // is destroyed, which is what the checks after the reload rely on.
    Ref<SceneObject> oldHub = m_World.FindObject("Hub");
    Ref<SceneObject> kept = m_World.FindObject("Later");
    m_World.KeepAcrossLoads(kept.Get());

    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    EXPECT_EQ(oldHub, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetScene(), &m_World.KeptScene());
    // The kept Later is not counted here. The reload made another Later in the active scene, so
    // that scene is back at 7 objects.
    EXPECT_EQ(m_World.ActiveScene().ObjectCount(), kFullObjects);

    SceneObject* newHub = m_World.FindObject("Hub");
    ASSERT_NE(newHub, nullptr);
    // Two objects named Later exist now, so the new one is taken from the active scene's roots,
    // where it comes last, and not looked up by name.
    SceneObject* newLater = m_World.ActiveScene().Roots().back()->GetSceneObject();
    ASSERT_EQ(newLater->Name(), "Later");
    EXPECT_NE(newLater, kept.Get());
    EXPECT_EQ(newHub->GetComponent<Probe>()->other.Get(), newLater)
        << "references of a load stay within it";

    // Active scene first, then the kept one.
    std::vector<Probe*> probes = m_World.FindObjectsOfType<Probe>();
    // Hub, Kid, the two on Multi and the new Later give 5, and the kept Later makes 6. The
    // disabled Probe on Muted and the inactive ones under Sleeper are left out.
    ASSERT_EQ(probes.size(), 6u);
    EXPECT_EQ(probes.back(), kept->GetComponent<Probe>());
    EXPECT_EQ(probes.front(), newHub->GetComponent<Probe>());

    // Measured after the first reload, when the kept object already exists beside a full scene.
    // The next reload starts and ends in that same state, so the count has to match exactly.
    const size_t live = engine::handles::LiveCount();
    ASSERT_TRUE(m_World.LoadSceneNow("Full"));
    EXPECT_EQ(engine::handles::LiveCount(), live) << "a reload frees what it replaces";

    ASSERT_TRUE(m_World.LoadSceneNow("Second"));
    EXPECT_EQ(m_World.FindObject("Hub"), nullptr);
    ASSERT_NE(m_World.FindObject("Other"), nullptr);
    EXPECT_NE(kept, nullptr);
    // The kept Later's Probe is one of the two; the new scene adds the other.
    EXPECT_EQ(m_World.FindObjectsOfType<Probe>().size(), 2u);
}

}  // namespace
}  // namespace scene_test
