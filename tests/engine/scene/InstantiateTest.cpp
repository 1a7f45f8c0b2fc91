/*
 * Checks that copying an object or a template gives a complete tree of its own, with references,
 * pose and creation hooks settled in the right order. The fixture loads the scene "Full" before
 * each of its tests, and a copy is then compared with its source, either field by field or through
 * the text of DumpObject, which can also be built back into objects. Creation hooks write to a
 * shared journal, so a test that reads it clears it first; otherwise the hooks from loading the
 * scene would be counted too. One test stands apart from the fixture and builds its own world with
 * no loader.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/engine/scene/SceneTestSupport.h"

namespace scene_test {
namespace {

using engine::SceneObject;
using engine::Template;

// Compares by distance rather than by equality, because world positions computed through a
// parent's rotation and scale carry rounding.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_LT(glm::length(a - b), 1e-4f)
        << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
}

// Looks at the angle between the two rotations, so small differences in the four components do not
// matter. It cannot prove that a rotation is bit for bit the same; CopyKeepsAnyRotationExactly
// compares dumps for that.
void ExpectSameRotation(Quat a, Quat b) {
    EXPECT_LT(engine::math::Angle(a, b), 0.01f);
}

// Equal dumps; a mismatch shows only the differing parts.
testing::AssertionResult SameDump(const std::string& a, const std::string& b) {
    // Equal texts return before any parsing. Only a mismatch pays for parsing both, and then both
    // must be valid JSON or the parser throws. The diff is a JSON patch, the list of changes that
    // would turn a into b.
    if (a == b) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << nlohmann::json::diff(nlohmann::json::parse(a), nlohmann::json::parse(b)).dump(1);
}

class InstantiateTest : public SceneFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may assume the scene
    // has loaded.
    void SetUp() override { ASSERT_TRUE(m_World.LoadSceneNow("Full")); }

    // ASSERT_NE returns without a value and so cannot be used here. EXPECT_NE only records the
    // failure, which is why callers must check for null again before they use the result.
    Template* Level() {
        auto* t = m_Loader.Load<Template>("levels/Level.json");
        EXPECT_NE(t, nullptr);
        return t;
    }
};

TEST_F(InstantiateTest, CopyRemapsInternalReferencesAndKeepsExternalOnes) {
    SceneObject* hub = m_World.FindObject("Hub");
    ASSERT_NE(hub, nullptr);
    // Taken before the copy and used twice below: to show that copying left the original alone,
    // and to compare the copy with it.
    const std::string before = engine::DumpObject(*hub);
    Journal().clear();

    SceneObject* copy = engine::Instantiate(*hub);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Hub(Clone)");
    // A copy made without a parent becomes the last root of the active scene.
    EXPECT_EQ(m_World.ActiveScene().Roots().back(), copy->GetTransform());
    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
    SceneObject* copyKid = copy->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_EQ(copyKid->Name(), "Kid");
    // The path "Hub/Kid" still leads to the original's child, since the copy's root has another
    // name. This shows that the child was duplicated and not shared.
    EXPECT_NE(copyKid, m_World.FindObject("Hub/Kid"));
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), hub->GetTransform()->LocalPosition());
    EXPECT_EQ(copy->GetTransform()->LocalScale(), hub->GetTransform()->LocalScale());
    EXPECT_EQ(copy->Tag(), "Respawn");
    EXPECT_EQ(copy->Layer(), 3);

    Probe* p = copy->GetComponent<Probe>();
    Probe* kp = copyKid->GetComponent<Probe>();
    ASSERT_TRUE(p && kp);
    // These two references point inside the copied tree, one down to the child and one back up to
    // the root, so each must lead to the copy's own counterpart.
    EXPECT_EQ(p->node.Get(), copyKid->GetTransform());
    EXPECT_EQ(kp->peer.Get(), p);
    // From here on the targets lie outside the copied tree and must stay the very same objects.
    // The peer is the second Probe on "Multi", so a copy that kept only the object and took its
    // first Probe would fail.
    EXPECT_EQ(p->other.Get(), m_World.FindObject("Later"));
    EXPECT_EQ(p->peer.Get(), m_World.FindObject("Multi")->GetComponents<Probe>()[1]);
    EXPECT_EQ(p->part.Get(), m_World.FindObject("Multi")->GetComponent<Late>());
    // Assets are shared between original and copy, not duplicated.
    EXPECT_EQ(p->settings, hub->GetComponent<Probe>()->settings);
    EXPECT_EQ(p->levelTemplate, hub->GetComponent<Probe>()->levelTemplate);

    // Creation hooks ran once, for the copies only, with the copy's name already set.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Probe Hub(Clone)", "Probe Kid"}));
    EXPECT_EQ(p->createdCount, 1);
    EXPECT_EQ(kp->createdCount, 1);
    EXPECT_EQ(hub->GetComponent<Probe>()->createdCount, 1);
    EXPECT_TRUE(SameDump(engine::DumpObject(*hub), before)) << "the original is untouched";

    // Every field equal: apart from the name the copy dumps exactly as the original.
    copy->SetName("Hub");
    EXPECT_TRUE(SameDump(engine::DumpObject(*copy), before));
}

TEST_F(InstantiateTest, CopyGoesUnderTheGivenParentAtTheOriginalsLocalPose) {
    SceneObject* hub = m_World.FindObject("Hub");
    SceneObject* multi = m_World.FindObject("Multi");
    SceneObject* copy = engine::Instantiate(*hub, multi->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform()->Parent(), multi->GetTransform());
    // The local position is carried over as it is. It is not recomputed to keep the original's
    // place in the world.
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), Vec3(1, 2, 3));
    // "Full" has five roots, and a copy placed under a parent adds none.
    EXPECT_EQ(m_World.ActiveScene().Roots().size(), 5u);
}

TEST_F(InstantiateTest, PoseIsSetBeforeCreationHooks) {
    SceneObject* hub = m_World.FindObject("Hub");
    const Vec3 pos{-3, 4, 10};
    const Quat rot = engine::math::Euler({0, 45, 0});

    SceneObject* copy = engine::Instantiate(*hub, pos, rot);
    ASSERT_NE(copy, nullptr);
    Probe* p = copy->GetComponent<Probe>();
    // The probe's record from its creation hook is checked, not the transform as it is now. A pose
    // applied after the hooks would leave the transform right but this value wrong.
    ExpectNear(p->positionAtCreation, pos);
    ExpectSameRotation(p->rotationAtCreation, rot);
    // The child keeps its local pose under the moved root.
    Probe* kp = copy->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<Probe>();
    // The child is expected exactly at the root's position, because it sits at its parent's
    // origin.
    ExpectNear(kp->positionAtCreation, pos);

    // Under a rotated, scaled parent the pose is still the world pose.
    SceneObject* nested =
        engine::Instantiate(*m_World.FindObject("Later"), pos, rot, hub->GetTransform());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetTransform()->Parent(), hub->GetTransform());
    ExpectNear(nested->GetComponent<Probe>()->positionAtCreation, pos);
    ExpectSameRotation(nested->GetComponent<Probe>()->rotationAtCreation, rot);
}

TEST_F(InstantiateTest, TemplateCopiesAreIndependent) {
    Template* t = Level();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RootName(), "Level");
    // Loading the same path again returns the same template instead of a second one.
    EXPECT_EQ(m_Loader.Load<Template>("levels/Level.json"), t) << "loaded once";
    Journal().clear();

    SceneObject* a = engine::Instantiate(*t);
    SceneObject* b = engine::Instantiate(*t);
    ASSERT_TRUE(a && b);
    // Within a copy the root's hook runs before its child's, and the first copy is finished before
    // the second one starts.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Probe Level(Clone)", "Probe Gate",
                                                   "Probe Level(Clone)", "Probe Gate"}));
    for (SceneObject* copy : {a, b}) {
        EXPECT_EQ(copy->Name(), "Level(Clone)");
        EXPECT_EQ(copy->GetTransform()->LocalPosition(), Vec3(0, 0, 5));
        ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
        SceneObject* gate = copy->GetTransform()->GetChild(0)->GetSceneObject();
        EXPECT_EQ(gate->Name(), "Gate");
        Probe* p = copy->GetComponent<Probe>();
        EXPECT_EQ(p->label, "level");
        EXPECT_EQ(p->numbers, std::vector<int>{9});
        EXPECT_EQ(p->other.Get(), gate);
        EXPECT_EQ(p->node.Get(), copy->GetTransform());
        EXPECT_EQ(gate->GetComponent<Probe>()->peer.Get(), p);
        EXPECT_EQ(p->createdCount, 1);
        // The root's hook runs before Gate's, yet it could already read Gate's name.
        EXPECT_EQ(p->otherAtCreation, "Gate") << "the whole copy exists before its hooks";
    }
    // Each copy refers to its own Gate. Equal handles would mean that both copies share one child.
    EXPECT_NE(a->GetComponent<Probe>()->other, b->GetComponent<Probe>()->other);
}

TEST_F(InstantiateTest, TemplatePoseIsSetBeforeCreationHooks) {
    Template* t = Level();
    ASSERT_NE(t, nullptr);
    const Vec3 pos{2, 0, -1};
    const Quat rot = engine::math::Euler({0, 90, 0});
    SceneObject* copy = engine::Instantiate(*t, pos, rot);
    ASSERT_NE(copy, nullptr);
    Probe* p = copy->GetComponent<Probe>();
    ExpectNear(p->positionAtCreation, pos);
    ExpectSameRotation(p->rotationAtCreation, rot);
    Probe* gate = copy->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<Probe>();
    // Gate's local offset is (1, 0, 0). A quarter turn about y takes it to (0, 0, -1), so with the
    // root at (2, 0, -1) the child belongs at (2, 0, -2).
    ExpectNear(gate->positionAtCreation, pos + rot * Vec3(1, 0, 0));

    SceneObject* hub = m_World.FindObject("Hub");
    SceneObject* under = engine::Instantiate(*t, pos, rot, hub->GetTransform());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->GetTransform()->Parent(), hub->GetTransform());
    ExpectNear(under->GetComponent<Probe>()->positionAtCreation, pos);
}

// The whole scene under one root, so that every reference in it is internal: dumping it, building
// the dump and dumping again gives the same text.
TEST_F(InstantiateTest, DumpRoundTripIsStable) {
    SceneObject* all = m_World.CreateObject("All");
    // The list is copied because SetParent takes objects out of the scene's roots while the loop
    // runs.
    std::vector<engine::Transform*> roots = m_World.ActiveScene().Roots();
    // "All" is a root as well and must be skipped, or it would become its own parent.
    for (engine::Transform* r : roots)
        if (r != all->GetTransform()) r->SetParent(all->GetTransform(), false);

    const std::string first = engine::DumpObject(*all);
    EXPECT_TRUE(SameDump(engine::DumpObject(*all), first));
    nlohmann::json parsed = nlohmann::json::parse(first);
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed["children"].size(), 5u);

    // Built straight from the parsed dump, so no file or loader takes part in the round trip.
    Template t;
    t.SetRoot(std::make_shared<const nlohmann::json>(parsed));
    SceneObject* rebuilt = engine::Instantiate(t);
    ASSERT_NE(rebuilt, nullptr);
    // Instantiating adds "(Clone)" to the name, which would otherwise be the one difference
    // between the dumps.
    rebuilt->SetName("All");
    EXPECT_TRUE(SameDump(engine::DumpObject(*rebuilt), first));
}

// Copying needs no content loader: objects and assets made in code copy as well.
TEST(InstantiateWithoutLoaderTest, CopiesObjectsMadeInCode) {
    engine::World w;
    RegisterTestTypes(w);
    auto cap = std::make_shared<engine::CaptureSink>();
    w.GetLog().AddSink(cap);
    // The world takes ownership of the asset; the pointer kept here is only borrowed.
    auto* settings = static_cast<TestSettings*>(w.AddAsset(std::make_unique<TestSettings>()));
    settings->SetPath("resources/Made.json");
    SceneObject* root = w.CreateObject("Maker");
    SceneObject* part = w.CreateObject("Part", root->GetTransform());
    Probe* p = root->AddComponent<Probe>();
    p->settings = settings;
    p->other = part;
    p->label = "made";

    SceneObject* copy = engine::Instantiate(*root);
    // A failed copy returns null and gives its reason in the log, so the first logged line is
    // shown, if there is one.
    ASSERT_NE(copy, nullptr) << (cap->Lines().empty() ? "" : cap->Lines()[0].text);
    Probe* cp = copy->GetComponent<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->label, "made");
    EXPECT_EQ(cp->settings.Get(), settings);
    EXPECT_EQ(cp->other.Get(), copy->GetTransform()->GetChild(0)->GetSceneObject());
    EXPECT_EQ(cap->Count(engine::LogLevel::Error), 0);
}

// Normalizing is not idempotent in float: a unit rotation normalized again can move by one ulp
// (Euler [0, 0, 30] does), so a copy must keep the rotation exactly as given.
TEST_F(InstantiateTest, CopyKeepsAnyRotationExactly) {
    SceneObject* turned = m_World.CreateObject("Turned");
    turned->GetTransform()->SetLocalRotation(engine::math::Euler({0, 0, 30}));
    SceneObject* copy = engine::Instantiate(*turned);
    ASSERT_NE(copy, nullptr);
    copy->SetName("Turned");
    // Compares text with no tolerance. ExpectSameRotation would let a change of one ulp pass.
    EXPECT_TRUE(SameDump(engine::DumpObject(*copy), engine::DumpObject(*turned)));
}

}  // namespace
}  // namespace scene_test
