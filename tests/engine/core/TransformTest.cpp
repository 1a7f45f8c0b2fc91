// Nodes: world/local poses, re-parenting, sibling order, kept objects and finding.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "tests/engine/core/CoreTestSupport.h"

namespace {

using coretest::CoreTest;
using coretest::Probe;
using engine::Quat;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;
namespace math = engine::math;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    // The check is on the length of the difference, so the error is shared by the three axes
    // rather than allowed on each. A NaN in either vector makes the comparison false, and the
    // check then fails instead of passing unnoticed.
    if (glm::length(actual - expected) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult Near(Quat actual, Quat expected) {
    // The two rotations are judged by the angle between them, in degrees, so the tolerance means
    // the same whatever axis they turn about. Comparing components would need a bound with no such
    // plain meaning.
    float angle = math::Angle(actual, expected);
    if (angle < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// This builds the expected pose without the node code under test. The product acts on a point from
// right to left: scale, then rotation, then translation. With position (2, 0, 0), no rotation and
// scale 3, the point (1, 1, 0) becomes (3, 3, 0) and then (5, 3, 0). Another order would scale or
// turn the offset too.
glm::mat4 LocalMatrix(Vec3 pos, Vec3 euler, Vec3 scale) {
    return glm::translate(glm::mat4(1), pos) * glm::mat4_cast(math::Euler(euler)) *
           glm::scale(glm::mat4(1), scale);
}

// The fourth component is 1 so that the matrix's translation takes part. Nothing is divided by the
// resulting w, which is right for the translate, rotate and scale products used here, as they
// leave it at 1.
Vec3 Apply(const glm::mat4& m, Vec3 p) {
    return Vec3(m * glm::vec4(p, 1));
}

class TransformTest : public CoreTest {};

struct Pose {
    Vec3 pos, euler, scale;
};

// The name becomes the last part of the test's name, so it must be unique within the suite and
// made of letters and digits. The child has a position and a rotation but no scale of its own, so
// the scaling in a case comes from the two nodes above it.
struct ChainCase {
    const char* name;
    Pose grand, parent;
    Vec3 childLocal, childEuler;
};

class ChainTest : public TransformTest, public ::testing::WithParamInterface<ChainCase> {};

// Each case builds a chain of three nodes from local values, then compares the child's world
// values with matrices and quaternions composed by hand. After that it goes the other way: it sets
// world values and checks the local ones that result.
TEST_P(ChainTest, WorldAndLocalValuesRoundTripThroughRotatedScaledParents) {
    const ChainCase& tc = GetParam();
    Transform* g = w.CreateObject("G")->GetTransform();
    Transform* p = w.CreateObject("P", g)->GetTransform();
    Transform* c = w.CreateObject("C", p)->GetTransform();
    for (auto [t, pose] : {std::pair{g, tc.grand}, std::pair{p, tc.parent}}) {
        t->SetLocalPosition(pose.pos);
        t->SetLocalEulerAngles(pose.euler);
        t->SetLocalScale(pose.scale);
    }
    c->SetLocalPosition(tc.childLocal);
    c->SetLocalEulerAngles(tc.childEuler);
    // The whole matrices are multiplied instead of merging the two poses into one. In
    // TiltedNonUniform the grandparent's uneven scale acts on an already turned parent, which
    // gives a shear that one position, rotation and scale cannot hold.
    const glm::mat4 parentWorld = LocalMatrix(tc.grand.pos, tc.grand.euler, tc.grand.scale) *
                                  LocalMatrix(tc.parent.pos, tc.parent.euler, tc.parent.scale);
    // Scale is left out of the expected rotation on purpose. In MirroredScale the x scale of -1
    // flips the matrix's handedness, so a rotation read from its axes would differ from this plain
    // product of the two turns.
    const Quat parentRot = math::Euler(tc.grand.euler) * math::Euler(tc.parent.euler);

    EXPECT_TRUE(Near(c->Position(), Apply(parentWorld, tc.childLocal)));
    EXPECT_TRUE(Near(c->Rotation(), parentRot * math::Euler(tc.childEuler)));
    EXPECT_TRUE(Near(c->Forward(), parentRot * math::Euler(tc.childEuler) * math::kForward));

    // The target is given in world space, so the setter has to undo the parents' pose. In
    // YawedUniform the offset from the parent is (-4.5, 5.25, -2.5); turning it back by 90 degrees
    // gives (2.5, 5.25, -4.5), and halving it gives the local position (1.25, 2.625, -2.25).
    const Vec3 target{-3.5f, 7.25f, 0.5f};
    c->SetPosition(target);
    EXPECT_TRUE(Near(c->Position(), target));
    EXPECT_TRUE(Near(c->LocalPosition(), Apply(glm::inverse(parentWorld), target)));
    EXPECT_TRUE(Near(p->InverseTransformPoint(p->TransformPoint(target)), target));

    // World rotation is the parents' rotation times the local one, so the local one must be the
    // inverse of the parents' rotation times the wanted one. Swapping the factors would still pass
    // in the Identity case, but not where the parents are turned about other axes.
    const Quat want = math::Euler({10, 200, -30});
    c->SetRotation(want);
    EXPECT_TRUE(Near(c->Rotation(), want));
    EXPECT_TRUE(Near(c->LocalRotation(), glm::inverse(parentRot) * want));
    // The vector is not of unit length, so the round trip also shows that its length comes back,
    // not just its heading.
    EXPECT_TRUE(Near(c->InverseTransformDirection(c->TransformDirection({1, 2, 3})), {1, 2, 3}));
}

// The cases grow harder step by step: no parent effect, one turned and evenly scaled parent, two
// tilted and unevenly scaled ones, and a mirrored one. The scales have no zero in them, since the
// expected local position needs the inverse of the parents' matrix.
INSTANTIATE_TEST_SUITE_P(Transform, ChainTest,
                         ::testing::Values(ChainCase{"Identity",
                                                     {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                                                     {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                                                     {1, 2, 3},
                                                     {0, 0, 0}},
                                           ChainCase{"YawedUniform",
                                                     {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                                                     {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}},
                                                     {1, 0, 0},
                                                     {0, 45, 0}},
                                           ChainCase{"TiltedNonUniform",
                                                     {{5, -1, 2}, {30, 0, 15}, {1, 3, 0.5f}},
                                                     {{0, 1, -4}, {0, -60, 10}, {2, 1, 1}},
                                                     {0.5f, -2, 4},
                                                     {20, 10, 5}},
                                           ChainCase{"MirroredScale",
                                                     {{0, 0, 0}, {0, 135, 0}, {-1, 1, 1}},
                                                     {{2, 0, 0}, {45, 0, 0}, {1, 2, 1}},
                                                     {1, 1, 1},
                                                     {0, 0, 90}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected numbers here are worked out on paper, so a mistake shared by the node code and the
// matrix helper above would still show. The local point (1, 0, 0) is doubled to (2, 0, 0), turned
// to (0, 0, -2) and moved by (1, 2, 3) to (1, 2, 1).
TEST_F(TransformTest, ParentPoseMovesAPointByHand) {
    Transform* p = w.CreateObject("P")->GetTransform();
    p->SetPosition({1, 2, 3});
    p->SetEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    Transform* c = w.CreateObject("C", p)->GetTransform();
    c->SetLocalPosition({1, 0, 0});
    // +90 about +y takes +x to -z; scaled by 2 and offset by the parent.
    EXPECT_TRUE(Near(c->Position(), {1, 2, 1}));
    EXPECT_TRUE(Near(c->LossyScale(), {2, 2, 2}));
}

class SetParentTest : public TransformTest, public ::testing::WithParamInterface<bool> {};

// The same move is made with the flag on and off. Both parents have an even scale, so the child's
// world pose can be kept exactly: to stay at a world scale of (1, 0.5, 1) under a parent scaled by
// 2, its local scale has to become (0.5, 0.25, 0.5).
TEST_P(SetParentTest, KeepsTheWorldPoseOrTheLocalOne) {
    const bool stays = GetParam();
    Transform* np = w.CreateObject("NewParent")->GetTransform();
    np->SetPosition({4, -2, 1});
    np->SetEulerAngles({0, 30, 0});
    np->SetLocalScale({2, 2, 2});
    Transform* old = w.CreateObject("Old")->GetTransform();
    old->SetPosition({-1, 0, 0});
    old->SetEulerAngles({0, 0, 45});
    Transform* c = w.CreateObject("C", old)->GetTransform();
    c->SetLocalPosition({1, 2, 3});
    c->SetLocalEulerAngles({10, 20, 30});
    c->SetLocalScale({1, 0.5f, 1});
    // These are copied before the move, because afterwards the same getters answer for the new
    // parent.
    const Vec3 pos = c->Position(), localPos = c->LocalPosition(), scale = c->LossyScale();
    const Quat rot = c->Rotation(), localRot = c->LocalRotation();

    c->SetParent(np, stays);
    EXPECT_EQ(c->Parent(), np);
    EXPECT_EQ(old->ChildCount(), 0);
    ASSERT_EQ(np->ChildCount(), 1);
    EXPECT_EQ(np->GetChild(0), c);
    if (stays) {
        EXPECT_TRUE(Near(c->Position(), pos));
        EXPECT_TRUE(Near(c->Rotation(), rot));
        EXPECT_TRUE(Near(c->LossyScale(), scale));
    } else {
        EXPECT_TRUE(Near(c->LocalPosition(), localPos));
        EXPECT_TRUE(Near(c->LocalRotation(), localRot));
        // With the local pose kept, the child jumps in the world: its old local position is now
        // read in the new parent's space.
        EXPECT_TRUE(Near(c->Position(), np->TransformPoint(localPos)));
    }

    c->SetParent(nullptr, stays);
    EXPECT_EQ(c->Parent(), nullptr);
    // NewParent and Old are roots 0 and 1, and C was created as a child and so was not among them.
    // Leaving its parent puts it at index 2.
    EXPECT_EQ(c->SiblingIndex(), 2);  // appended after the existing roots
    if (stays) {
        EXPECT_TRUE(Near(c->Position(), pos));
    }
}

INSTANTIATE_TEST_SUITE_P(Transform, SetParentTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WorldPositionStays" : "LocalStays");
});

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    SceneObject* off = w.CreateObject("Off");
    off->SetActive(false);
    SceneObject* o = w.CreateObject("O");
    AddProbe(o, "o");
    // The calls made while the probe was added are thrown away here, so the exact lists below hold
    // nothing but what the two moves cause.
    journal.Take();
    o->GetTransform()->SetParent(off->GetTransform());
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_THAT(journal.Take(), ElementsAre("o.OnDisabled"));
    // The object's own active flag was not touched by the move under the inactive parent, so
    // leaving that parent is enough to make it active again, with one OnEnabled and no call to
    // SetActive.
    o->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(o->ActiveInHierarchy());
    EXPECT_THAT(journal.Take(), ElementsAre("o.OnEnabled"));
}

// Points, axis and the expected forward direction are in world space. The node starts unrotated,
// so the forward value is simply +z turned by the case's rotation.
struct AroundCase {
    const char* name;
    Vec3 point, axis;
    float degrees;
    Vec3 start, end, forward;
};

class RotateAroundTest : public TransformTest, public ::testing::WithParamInterface<AroundCase> {};

TEST_P(RotateAroundTest, TurnsPositionAndRotationLeftHanded) {
    const AroundCase& tc = GetParam();
    // The same expected values serve for both rounds, because the whole turn is defined in world
    // space and a parent must not change the result. The parent is posed before the node gets its
    // world position; posing it afterwards would carry the node away from the start point.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "under a turned, scaled parent" : "at the root");
        Transform* parent = nullptr;
        if (nested) {
            parent = w.CreateObject("Parent")->GetTransform();
            parent->SetPosition({3, 1, -2});
            parent->SetEulerAngles({0, 70, 20});
            parent->SetLocalScale({1.5f, 1.5f, 1.5f});
        }
        Transform* t = w.CreateObject("T", parent)->GetTransform();
        t->SetPosition(tc.start);
        t->SetRotation(math::Identity());
        t->RotateAround(tc.point, tc.axis, tc.degrees);
        EXPECT_TRUE(Near(t->Position(), tc.end));
        EXPECT_TRUE(Near(t->Forward(), tc.forward));
    }
}

// In OffCentrePivot the start (1, 0, 3) lies (0, 0, 2) from the pivot; a quarter turn about up
// makes that (2, 0, 0), and adding the pivot again gives (3, 0, 1). UnnormalisedAxis has an axis
// of length 4, which must neither stretch the result nor change the angle, and its height of 2
// stays, as it lies along the axis.
INSTANTIATE_TEST_SUITE_P(
    Transform, RotateAroundTest,
    ::testing::Values(
        AroundCase{"UpPlus90TakesForwardToRight",
                   {0, 0, 0},
                   {0, 1, 0},
                   90,
                   {0, 0, 5},
                   {5, 0, 0},
                   {1, 0, 0}},
        AroundCase{"UpMinus90TakesForwardToLeft",
                   {0, 0, 0},
                   {0, 1, 0},
                   -90,
                   {0, 0, 5},
                   {-5, 0, 0},
                   {-1, 0, 0}},
        AroundCase{"UpHalfTurn", {0, 0, 0}, {0, 1, 0}, 180, {0, 0, 5}, {0, 0, -5}, {0, 0, -1}},
        AroundCase{"OffCentrePivot", {1, 0, 1}, {0, 1, 0}, 90, {1, 0, 3}, {3, 0, 1}, {1, 0, 0}},
        AroundCase{"UnnormalisedAxis", {0, 0, 0}, {0, 4, 0}, 90, {0, 2, 5}, {5, 2, 0}, {1, 0, 0}},
        AroundCase{
            "RightPlus90PitchesDown", {0, 0, 0}, {1, 0, 0}, 90, {0, 0, 5}, {0, -5, 0}, {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, SiblingIndexOrdersRootsChildrenAndHooks) {
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B");
    SceneObject* c = w.CreateObject("C");
    for (SceneObject* o : {a, b, c})
        AddProbe(o, o->Name());
    auto rootNames = [&] {
        std::vector<std::string> out;
        for (Transform* t : w.ActiveScene().Roots())
            out.push_back(t->GetSceneObject()->Name());
        return out;
    };
    EXPECT_EQ(a->GetTransform()->SiblingIndex(), 0);
    EXPECT_EQ(c->GetTransform()->SiblingIndex(), 2);

    // Starting from A, B, C, the first call gives C, A, B. The index 99 is far past the end and is
    // clamped to the last place, which gives C, B, A and an index of 2.
    c->GetTransform()->SetAsFirstSibling();
    a->GetTransform()->SetSiblingIndex(99);
    EXPECT_THAT(rootNames(), ElementsAre("C", "B", "A"));
    EXPECT_EQ(a->GetTransform()->SiblingIndex(), 2);
    journal.Take();
    w.StepSeconds(coretest::kFrame60);
    // The frame hooks follow the order of the roots as it is now, not the order in which the
    // objects were created.
    EXPECT_THAT(journal.Of("OnFrame"), ElementsAre("C.OnFrame", "B.OnFrame", "A.OnFrame"));

    Transform* p = b->GetTransform();
    Transform* x = w.CreateObject("X", p)->GetTransform();
    Transform* y = w.CreateObject("Y", p)->GetTransform();
    Transform* z = w.CreateObject("Z", p)->GetTransform();
    AddProbe(z->GetSceneObject(), "Z");
    EXPECT_EQ(z->SiblingIndex(), 2);
    // The children go from X, Y, Z to X, Z, Y, and moving Y to the front then gives Y, X, Z.
    // Taking Y away must close the gap before DestroyImmediate returns, because X is expected at 0
    // and Z at 1 on the next lines with no frame in between.
    z->SetSiblingIndex(1);
    EXPECT_EQ(p->GetChild(1), z);
    EXPECT_EQ(y->SiblingIndex(), 2);
    y->SetAsFirstSibling();
    EXPECT_EQ(x->SiblingIndex(), 1);
    w.DestroyImmediate(y->GetSceneObject());
    EXPECT_EQ(x->SiblingIndex(), 0);
    EXPECT_EQ(z->SiblingIndex(), 1);
    EXPECT_EQ(p->Find("Z"), z);
    EXPECT_EQ(p->Find("Y"), nullptr);
    journal.Take();
    w.StepSeconds(coretest::kFrame60);
    // The walk is depth first: Z runs after its parent B and before the next root A. X has no
    // probe, so it leaves no entry.
    EXPECT_THAT(journal.Of("OnFrame"),
                ElementsAre("C.OnFrame", "B.OnFrame", "Z.OnFrame", "A.OnFrame"));
}

class KeepTest : public TransformTest {
protected:
    KeepTest() { w.SetContentLoader(&loader); }
    coretest::FakeLoader loader;
};

TEST_F(KeepTest, KeptSubtreesSurviveSceneLoads) {
    SceneObject* k = w.CreateObject("K");
    SceneObject* kc = w.CreateObject("KC", k->GetTransform());
    SceneObject* a = w.CreateObject("A");
    SceneObject* ac = w.CreateObject("AC", a->GetTransform());
    SceneObject* later = w.CreateObject("Later");
    AddProbe(k, "k");
    AddProbe(kc, "kc");
    AddProbe(a, "a");
    AddProbe(later, "later");

    w.KeepAcrossLoads(k);
    // AC was a child of A, and A is not kept. Had it stayed there, it would be destroyed along
    // with A at the load.
    w.KeepAcrossLoads(ac);  // a child: it leaves its parent first
    w.KeepAcrossLoads(k);   // twice is harmless
    EXPECT_EQ(k->GetScene(), &w.KeptScene());
    EXPECT_EQ(kc->GetScene(), &w.KeptScene());
    EXPECT_EQ(ac->GetScene(), &w.KeptScene());
    EXPECT_EQ(ac->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(a->GetTransform()->ChildCount(), 0);
    EXPECT_EQ(kc->GetTransform()->Parent(), k->GetTransform());
    // An object parented under a kept one belongs to the kept scene from then on.
    later->GetTransform()->SetParent(kc->GetTransform());
    EXPECT_EQ(later->GetScene(), &w.KeptScene());
    w.StepSeconds(coretest::kFrame60);
    journal.Take();

    // The references are taken while the objects are alive, as they are what can be asked
    // afterwards whether an object is gone. The raw pointer to A must not be used after the load.
    Ref<SceneObject> ra(a), rk(k), rkc(kc), rac(ac), rlater(later);
    ASSERT_TRUE(w.LoadSceneNow("Level"));
    EXPECT_TRUE(ra == nullptr);
    EXPECT_TRUE(rk && rkc && rac && rlater);
    // Of the objects that carry a probe, A is the one destroyed. Exact matching also proves that
    // the kept ones were not switched off and on again during the load.
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnDisabled", "a.OnDestroyed"));
    EXPECT_EQ(w.ActiveScene().Name(), "Level");
    EXPECT_NE(w.FindObject("Loaded:Level"), nullptr);
    EXPECT_NE(w.FindObject("K/KC/Later"), nullptr);
    // The four are K, KC, Later and AC.
    EXPECT_EQ(w.KeptScene().ObjectCount(), 4u);

    // A second load shows that what a load brings in is itself replaced by the next one, while the
    // kept objects go on running in hierarchy order.
    ASSERT_TRUE(w.LoadSceneNow("Level2"));
    EXPECT_EQ(w.FindObject("Loaded:Level"), nullptr);
    EXPECT_NE(w.FindObject("Loaded:Level2"), nullptr);
    EXPECT_THAT(loader.loads, ElementsAre("Level", "Level2"));
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Of("OnFrame"), ElementsAre("k.OnFrame", "kc.OnFrame", "later.OnFrame"));
}

// Being kept is not a lasting mark on the object: it follows the scene of the root it hangs under.
// Once K is under A it belongs to the active scene, and the next load destroys it with A.
TEST_F(KeepTest, KeptObjectMovedUnderALoadedOneGoesWithIt) {
    SceneObject* k = w.CreateObject("K");
    w.KeepAcrossLoads(k);
    SceneObject* a = w.CreateObject("A");
    k->GetTransform()->SetParent(a->GetTransform());
    EXPECT_EQ(k->GetScene(), &w.ActiveScene());
    Ref<SceneObject> rk(k);
    ASSERT_TRUE(w.LoadSceneNow("Level"));
    EXPECT_TRUE(rk == nullptr);
    EXPECT_EQ(w.KeptScene().ObjectCount(), 0u);
}

TEST_F(TransformTest, LoadWithoutALoaderFailsWithAnError) {
    EXPECT_FALSE(w.LoadSceneNow("Level"));
    EXPECT_EQ(ErrorLines().size(), 1u);
}

TEST_F(TransformTest, FindHonoursActivityAndHierarchyOrder) {
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B");
    SceneObject* d = w.CreateObject("D", b->GetTransform());
    SceneObject* c = w.CreateObject("C");
    SceneObject* hidden = w.CreateObject("Hidden", a->GetTransform());
    SceneObject* e = w.CreateObject("E");
    // This moves E into the kept scene, whose objects come after those of the active scene in a
    // search. That is why Early, created later, is still found first.
    w.KeepAcrossLoads(e);
    SceneObject* early = w.CreateObject("Early");  // after E in creation, before it in order
    Probe* pa = AddProbe(a, "a");
    Probe* pb = AddProbe(b, "b");
    Probe* pd = AddProbe(d, "d");
    Probe* pc = AddProbe(c, "c");
    Probe* ph = AddProbe(hidden, "hidden");
    Probe* pe = AddProbe(e, "e");
    Probe* pearly = AddProbe(early, "early");
    // Three ways of being left out are set up: B is inactive and hides its child D with it, Hidden
    // is inactive itself, and C is active but its probe is switched off.
    b->SetActive(false);
    hidden->SetActive(false);
    pc->SetEnabled(false);

    EXPECT_THAT(w.FindObjectsOfType<Probe>(), ElementsAre(pa, pearly, pe));
    EXPECT_THAT(w.FindObjectsOfType<Probe>(true), ElementsAre(pa, ph, pb, pd, pc, pearly, pe));
    EXPECT_THAT(w.FindObjectsOfType<coretest::Invoker>(true), IsEmpty());
    EXPECT_EQ(w.FindObjectOfType<Probe>(), pa);
    // Asking for the base type matches whatever component comes first, and on A that is its
    // transform rather than the probe added later.
    EXPECT_EQ(w.FindObjectOfType<engine::Component>(), a->GetTransform());
    a->SetActive(false);
    EXPECT_EQ(w.FindObjectOfType<Probe>(), pearly);
    EXPECT_EQ(w.FindObjectOfType<Probe>(true), pa);
    early->SetActive(false);
    EXPECT_EQ(w.FindObjectOfType<Probe>(), pe);
    EXPECT_EQ(w.FindObjectOfType<coretest::Invoker>(true), nullptr);

    // C is found though its probe is disabled, because a search by name looks at the object's
    // activity and not at its components.
    EXPECT_EQ(w.FindObject("C"), c);
    EXPECT_EQ(w.FindObject("E"), e);
    EXPECT_EQ(w.FindObject("B"), nullptr);
    EXPECT_EQ(w.FindObject("B/D"), nullptr);
    // With A active again, Hidden's own flag is the one thing left that can keep it from being
    // found.
    a->SetActive(true);
    EXPECT_EQ(w.FindObject("A/Hidden"), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(w.FindObject("A/Hidden"), hidden);
}

}  // namespace

namespace {

// World values are cached per node: after any change above a node that was read, its values
// must be exactly those of a node never read before under the same chain.
struct Chain {
    Transform *grand, *parent, *child;
};

// The local values are uneven on purpose, so a change that fails to reach the child shows up in
// its numbers. The prefix keeps the names of a twin apart from those of the chain it copies.
Chain MakeChain(engine::World& world, const std::string& prefix) {
    Chain c;
    c.grand = world.CreateObject(prefix + "grand")->GetTransform();
    c.parent = world.CreateObject(prefix + "parent", c.grand)->GetTransform();
    c.child = world.CreateObject(prefix + "child", c.parent)->GetTransform();
    c.grand->SetLocalPosition({1, 2, 3});
    c.grand->SetLocalEulerAngles({10, 20, 30});
    c.grand->SetLocalScale({2, 1, 0.5f});
    c.parent->SetLocalPosition({-1, 0.5f, 2});
    c.parent->SetLocalEulerAngles({0, 45, 0});
    c.child->SetLocalPosition({0.3f, 0, -0.7f});
    c.child->SetLocalEulerAngles({5, 0, 15});
    return c;
}

/// A fresh chain with the same local values as `c` (and the same shape of parents).
Chain ColdTwin(engine::World& world, const Chain& c) {
    Chain t = MakeChain(world, "twin-");
    // The rotation is copied as a quaternion. Going through Euler angles would round it, and the
    // later comparison is for exact equality.
    for (auto [from, to] :
         {std::pair{c.grand, t.grand}, {c.parent, t.parent}, {c.child, t.child}}) {
        to->SetLocalPosition(from->LocalPosition());
        to->SetLocalRotation(from->LocalRotation());
        to->SetLocalScale(from->LocalScale());
    }
    // Two of the changes alter the shape of the chain, so the twin is re-hung in the same way.
    // Passing false keeps the local values that were just copied; keeping the world pose would
    // recompute them.
    if (c.child->Parent() == c.grand) t.child->SetParent(t.grand, false);
    if (!c.parent->Parent()) t.parent->SetParent(nullptr, false);
    return t;
}

struct ChangeCase {
    const char* name;
    std::function<void(const Chain&)> change;
};

class CachedPoseTest : public TransformTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CachedPoseTest, ChangesAboveAReadNodeReachItBitForBit) {
    Chain c = MakeChain(w, "");
    // Read everything, so that every node holds its world values.
    for (Transform* t : {c.grand, c.parent, c.child}) {
        (void)t->Position();
        (void)t->Rotation();
        (void)t->LossyScale();
    }
    // The change has to come after the reads. On a chain that was not read before, there would be
    // no stored value that could be out of date.
    GetParam().change(c);
    for (int pass = 0; pass < 2; ++pass) {  // the second read comes from the cache
        // A new twin is made in both passes, so the comparison is with first-time reads even when
        // the chain itself answers for the second time. The equality is exact, with no tolerance
        // that could hide a slightly stale value.
        Chain twin = ColdTwin(w, c);
        EXPECT_EQ(c.child->Position(), twin.child->Position()) << "pass " << pass;
        EXPECT_EQ(c.child->Rotation(), twin.child->Rotation()) << "pass " << pass;
        EXPECT_EQ(c.child->LossyScale(), twin.child->LossyScale()) << "pass " << pass;
        EXPECT_EQ(c.parent->Position(), twin.parent->Position()) << "pass " << pass;
    }
}

struct CountingWatcher final : engine::NodeWatcher {
    int heard = 0;
    void NodeMoved(Transform&) override { ++heard; }
};

// A watcher that reads its node's world pose after every call hears every change that moves the
// node, made on it or above it.
TEST_P(CachedPoseTest, AWatcherThatReadsItsNodeHearsEveryChangeAboveIt) {
    Chain c = MakeChain(w, "");
    CountingWatcher watcher;
    // The watcher is set after the chain is built, so the moves that built it are not counted.
    c.child->SetWatcher(&watcher);
    (void)c.child->Position();
    GetParam().change(c);
    // At least one call is asked for, not exactly one, since a single change may move the node in
    // more than one step.
    EXPECT_GE(watcher.heard, 1);
    const int before = watcher.heard;
    (void)c.child->Rotation();
    // The root is looked up again because the change may have altered it: after ParentBecomesARoot
    // the old grandparent is no longer above the child, and moving it would rightly go unheard.
    c.child->Root()->SetLocalPosition({9, 9, 9});
    EXPECT_GT(watcher.heard, before) << "the next change, after the next read";
    // The watcher is a local variable and the node outlives this function, so it must be taken off
    // before the function returns.
    c.child->SetWatcher(nullptr);
}

// The cases cover local and world setters, turns, and changes of parent. For a world setter such
// as ParentWorldPosition the twin copies the local value that came out of it, so the two chains
// still start from equal local numbers.
INSTANTIATE_TEST_SUITE_P(
    Transform, CachedPoseTest,
    ::testing::Values(ChangeCase{"GrandLocalPosition",
                                 [](const Chain& c) {
                                     c.grand->SetLocalPosition({4, 0, 1});
                                 }},
                      ChangeCase{"GrandLocalRotation",
                                 [](const Chain& c) {
                                     c.grand->SetLocalEulerAngles({0, 90, 0});
                                 }},
                      ChangeCase{"GrandLocalScale",
                                 [](const Chain& c) {
                                     c.grand->SetLocalScale({1, 3, 1});
                                 }},
                      ChangeCase{"ParentWorldPosition",
                                 [](const Chain& c) {
                                     c.parent->SetPosition({7, 7, 7});
                                 }},
                      ChangeCase{"ParentWorldRotation",
                                 [](const Chain& c) {
                                     c.parent->SetRotation(math::Euler({30, 0, 0}));
                                 }},
                      ChangeCase{"ParentRotatesInItsOwnAxes",
                                 [](const Chain& c) { c.parent->Rotate(Vec3(0, 0, 1), 25); }},
                      ChangeCase{"GrandTurnsAroundAPoint",
                                 [](const Chain& c) {
                                     c.grand->RotateAround({0, 0, 0}, {0, 1, 0}, 60);
                                 }},
                      ChangeCase{"ChildMovesUnderGrand",
                                 [](const Chain& c) { c.child->SetParent(c.grand, false); }},
                      ChangeCase{"ParentBecomesARoot",
                                 [](const Chain& c) { c.parent->SetParent(nullptr, false); }},
                      ChangeCase{"GrandLooksAt",
                                 [](const Chain& c) { c.grand->LookAt(Vec3(5, 1, -3)); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
