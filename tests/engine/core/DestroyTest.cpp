// Deferred and immediate destruction, Refs and handle bookkeeping.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unordered_set>

#include "tests/engine/core/CoreTestSupport.h"

namespace {

using coretest::CoreTest;
using coretest::Invoker;
using coretest::Probe;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DestroyTest : public CoreTest {};

/// Records the objects the world reports as destroyed.
class DestroyWatcher : public engine::WorldSystem {
public:
    void ObjectDestroyed(engine::SceneObject& o) override {
        names.push_back(o.Name());
        // Runs after the name is noted, so a callback that removes this watcher still leaves the
        // object on record.
        if (onDestroyed) onDestroyed();
    }
    std::vector<std::string> names;
    std::function<void()> onDestroyed;
};

// The tree is A over B and E, with C under B. A hook of Driver, which stands outside the tree,
// queues A in the middle of a frame; the Refs are tested in that hook, again in OnAfterFrame, and
// once more when the step has returned.
TEST_F(DestroyTest, QueuedDestroyKeepsRefsValidForTheFrameThenTearsDownChildrenFirst) {
    NoFixedSteps();
    SceneObject* driver = w.CreateObject("Driver");
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B", a->GetTransform());
    SceneObject* c = w.CreateObject("C", b->GetTransform());
    SceneObject* e = w.CreateObject("E", a->GetTransform());
    // E is off before its probe is added, so "e" has no line in the teardown expected below,
    // though the object itself is still reported to the watcher.
    e->SetActive(false);
    Probe* d = AddProbe(driver, "d");
    Probe* a1 = AddProbe(a, "a1");
    AddProbe(a, "a2");
    Probe* pb = AddProbe(b, "b");
    AddProbe(b, "bOff")->SetEnabled(false);
    AddProbe(c, "c");
    AddProbe(e, "e");
    DestroyWatcher watcher;
    w.AddSystem(&watcher);
    w.StepSeconds(coretest::kFrame60);

    Ref<SceneObject> ra(a), rb(b), rc(c), re(e);
    Ref<Probe> ra1(a1);
    Ref<engine::Component> rpb(pb);
    Ref<engine::Transform> rtc(c->GetTransform());
    auto alive = [&] { return ra && rb && rc && re && ra1 && rpb && rtc; };
    bool aliveInFrame = false, aliveAfterFrame = false, queuedSeenOnChild = false;
    d->Once("OnFrame", [&] {
        w.Destroy(a);
        w.Destroy(a);  // twice, and a child as well: both harmless
        w.Destroy(b);
        aliveInFrame = alive();
        // C was not passed to Destroy itself; it counts as queued because an object above it is.
        queuedSeenOnChild = c->IsDestroyQueued() && !driver->IsDestroyQueued();
    });
    d->Once("OnAfterFrame", [&] { aliveAfterFrame = alive(); });
    journal.Take();
    w.StepSeconds(coretest::kFrame60);

    EXPECT_TRUE(aliveInFrame);
    EXPECT_TRUE(aliveAfterFrame);
    EXPECT_TRUE(queuedSeenOnChild);
    EXPECT_TRUE(ra == nullptr);
    EXPECT_TRUE(rb == nullptr);
    EXPECT_TRUE(rc == nullptr);
    EXPECT_TRUE(re == nullptr);
    EXPECT_TRUE(ra1 == nullptr);
    EXPECT_TRUE(rpb == nullptr);
    EXPECT_TRUE(rtc == nullptr);
    std::vector<std::string> teardown;
    // The step also journals frame hooks, so only the teardown lines are kept for the comparison.
    for (const auto& l : journal.Lines())
        if (l.ends_with(".OnDisabled") || l.ends_with(".OnDestroyed")) teardown.push_back(l);
    // Teardown makes two passes over the tree, each with children before parents and an object's
    // components in the order they were added: first OnDisabled for all, then OnDestroyed. So a1
    // is disabled before c is destroyed. bOff was disabled already and appears only in the second
    // pass.
    EXPECT_THAT(teardown, ElementsAre("c.OnDisabled", "b.OnDisabled", "a1.OnDisabled",
                                      "a2.OnDisabled", "c.OnDestroyed", "b.OnDestroyed",
                                      "bOff.OnDestroyed", "a1.OnDestroyed", "a2.OnDestroyed"));
    // B and E are siblings and go in the order they were created, C before its parent B, and A
    // last.
    EXPECT_THAT(watcher.names, ElementsAre("C", "B", "E", "A"));
    EXPECT_EQ(w.ActiveScene().ObjectCount(), 1u);
    EXPECT_EQ(w.ActiveScene().Roots().size(), 1u);
    EXPECT_EQ(w.FindObject("A"), nullptr);
    journal.Take();

    w.StepSeconds(coretest::kFrame60);  // nothing left over in the queue
    EXPECT_THAT(journal.Take(), ElementsAre("d.OnFrame", "d.OnAfterFrame"));
    // The world belongs to the fixture and outlives this local watcher, so the watcher has to be
    // taken out before it goes.
    w.RemoveSystem(&watcher);
}

TEST_F(DestroyTest, DestroyingAComponentLeavesItsObject) {
    SceneObject* o = w.CreateObject("O");
    Probe* p = AddProbe(o, "p");
    Probe* keep = AddProbe(o, "keep");
    w.StepSeconds(coretest::kFrame60);
    journal.Take();
    Ref<Probe> rp(p);

    w.Destroy(p);
    w.Destroy(p);
    w.Destroy(o->GetTransform());  // refused with an error: the node goes with its object
    EXPECT_TRUE(rp);
    // The one error is for the transform; queuing `p` a second time is accepted in silence.
    EXPECT_EQ(ErrorLines().size(), 1u);
    w.StepSeconds(coretest::kFrame60);

    EXPECT_TRUE(rp == nullptr);
    EXPECT_TRUE(Ref<SceneObject>(o));
    EXPECT_EQ(o->GetComponent<Probe>(), keep);
    EXPECT_EQ(o->Components().size(), 2u);  // the transform and `keep`
    // The list is exact: queued between frames, `p` has no OnFrame or OnAfterFrame line for the
    // frame that ends in its teardown, and being queued twice it still gets each hook once.
    EXPECT_THAT(journal.From("p"), ElementsAre("p.OnDisabled", "p.OnDestroyed"));
}

// B is queued by a hook that runs while the queue is being emptied. The flush has to go on until
// nothing is left, or B would live one frame longer than A.
TEST_F(DestroyTest, DestroysQueuedByTeardownHooksRunInTheSameFlush) {
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    pa->When("OnDestroyed", [&] { w.Destroy(b); });
    Ref<SceneObject> ra(a), rb(b);

    w.Destroy(a);  // between frames: waits for the end of the next frame
    EXPECT_TRUE(ra);
    w.StepSeconds(coretest::kFrame60);
    EXPECT_TRUE(ra == nullptr);
    EXPECT_TRUE(rb == nullptr);
    EXPECT_EQ(w.ActiveScene().ObjectCount(), 0u);
}

TEST_F(DestroyTest, DestroyImmediateTearsDownAtOnce) {
    NoFixedSteps();
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B", a->GetTransform());
    SceneObject* c = w.CreateObject("C", b->GetTransform());
    AddProbe(b, "b");
    AddProbe(c, "c");
    Probe* pa = AddProbe(a, "a");
    Probe* pa2 = AddProbe(a, "a2");
    w.StepSeconds(coretest::kFrame60);
    journal.Take();
    Ref<SceneObject> rb(b);

    w.Destroy(b);  // a queued destroy overtaken by an immediate one runs the hooks once
    w.DestroyImmediate(b);
    EXPECT_TRUE(rb == nullptr);
    // The parent's child list is up to date as soon as the call returns, with no frame in between.
    EXPECT_EQ(a->GetTransform()->ChildCount(), 0);
    // The immediate path keeps the order of the queued one: the whole subtree is disabled,
    // children first, before any of it is destroyed.
    EXPECT_THAT(journal.Take(),
                ElementsAre("c.OnDisabled", "b.OnDisabled", "c.OnDestroyed", "b.OnDestroyed"));

    Ref<Probe> rpa(pa);
    w.DestroyImmediate(pa);
    EXPECT_TRUE(rpa == nullptr);
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnDisabled", "a.OnDestroyed"));
    ASSERT_EQ(a->Components().size(), 2u);
    // The transform holds index 0, so removing `pa` moves `pa2` from index 2 to 1.
    EXPECT_EQ(a->Components()[1].get(), pa2);

    // B was also queued earlier, and this is the first flush since. The exact list below shows
    // that neither B nor `pa` gets another hook from it.
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Take(), ElementsAre("a2.OnFrame", "a2.OnAfterFrame"));
}

// The first watcher removes itself while the world is telling its systems about A. If that removal
// shifted the list under the loop, `second` would be passed over and miss A.
TEST_F(DestroyTest, SystemLeavingDuringDestroyCallbackDoesNotHideOthers) {
    DestroyWatcher first, second, third;
    first.onDestroyed = [&] { w.RemoveSystem(&first); };
    for (DestroyWatcher* s : {&first, &second, &third})
        w.AddSystem(s);
    w.DestroyImmediate(w.CreateObject("A"));
    w.DestroyImmediate(w.CreateObject("B"));
    EXPECT_THAT(first.names, ElementsAre("A"));
    EXPECT_THAT(second.names, ElementsAre("A", "B"));
    EXPECT_THAT(third.names, ElementsAre("A", "B"));
    // `first` has already left by its own callback; the other two are locals that the world must
    // let go of before they end.
    w.RemoveSystem(&second);
    w.RemoveSystem(&third);
}

TEST_F(DestroyTest, RefsCompareByTargetAndReadNullOnceDestroyed) {
    SceneObject* o = w.CreateObject("O");
    Probe* p = AddProbe(o, "p");
    Probe* q = AddProbe(o, "q");
    Ref<Probe> rp(p);
    Ref<Probe> copy = rp;
    // A Ref to a derived type converts to one of its base and still compares by the object it
    // points at.
    Ref<engine::Component> asBase = rp;
    Ref<Probe> rq(q);

    EXPECT_TRUE(copy == rp);
    EXPECT_TRUE(asBase == rp);
    EXPECT_TRUE(rp == p);
    EXPECT_FALSE(rp == nullptr);
    EXPECT_FALSE(rp == rq);
    EXPECT_EQ(copy.Get(), p);
    EXPECT_EQ(asBase->Name(), "O");
    // The hash follows the target too, so a copy finds the entry made from the original.
    std::unordered_set<Ref<Probe>> set{rp, rq};
    EXPECT_EQ(set.count(copy), 1u);

    w.DestroyImmediate(p);
    // Two of these are converted to the base type after the component has died and one was
    // converted while it lived; all must read null.
    for (const Ref<engine::Component>& r :
         {Ref<engine::Component>(rp), Ref<engine::Component>(copy), asBase}) {
        EXPECT_TRUE(r == nullptr);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Get(), nullptr);
    }
    EXPECT_TRUE(rp == copy);                // dead Refs are all equal...
    EXPECT_TRUE(rp == Ref<SceneObject>());  // ...and equal to null
    EXPECT_FALSE(rp == rq);                 // but never to a live one
    EXPECT_TRUE(rq);

    // New objects may take the freed slot; the old Ref must not see them.
    engine::Handle old = rp.GetHandle();
    std::vector<Ref<SceneObject>> fresh;
    // Each new object takes a handle for itself and one for its transform, so 64 of them claim at
    // least 128, which gives the freed slot a good chance of being used again.
    for (int i = 0; i < 64; ++i)
        fresh.emplace_back(w.CreateObject("N" + std::to_string(i)));
    // The raw handle is tested apart from the Ref: it must not resolve to whatever holds the slot
    // now.
    EXPECT_EQ(engine::handles::Resolve(old), nullptr);
    EXPECT_TRUE(rp == nullptr);
    for (auto& f : fresh)
        EXPECT_FALSE(f == rp);
}

// Refs that compare equal hash equal, so a hashed set finds a dead key under any dead Ref or
// null, and a live one only under a Ref to the same object.
TEST_F(DestroyTest, EqualRefsHashEqualSoAHashedSetFindsEveryEqualKey) {
    SceneObject* o = w.CreateObject("O");
    Ref<Probe> a(AddProbe(o, "a")), b(AddProbe(o, "b")), live(AddProbe(o, "live"));
    const std::hash<Ref<Probe>> hash;
    // A Ref made anew from the raw pointer must hash like the first one, since the two are equal.
    EXPECT_EQ(hash(a), hash(Ref<Probe>(a.Get())));

    w.DestroyImmediate(a.Get());
    w.DestroyImmediate(b.Get());
    ASSERT_TRUE(a == b);
    EXPECT_EQ(hash(a), hash(b));
    // Death changes what a Ref hashes as: from here on `a` and `b` share the hash of null.
    EXPECT_EQ(hash(a), hash(Ref<Probe>()));

    // `a` is dead before it goes in, so it is stored under the hash of null, and the set holds one
    // dead key and one live one.
    std::unordered_set<Ref<Probe>> set{a, live};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(b), 1u) << "a dead key is found under another dead Ref";
    EXPECT_EQ(set.count(Ref<Probe>()), 1u) << "and under null";
    EXPECT_EQ(set.count(live), 1u);
    EXPECT_FALSE(set.insert(b).second) << "an equal key is not added twice";

    // The frames after: a new object in a freed slot is not the dead key.
    w.StepSeconds(coretest::kFrame60);
    Ref<Probe> fresh(AddProbe(w.CreateObject("N"), "n"));
    EXPECT_EQ(set.count(fresh), 0u);
    EXPECT_EQ(set.count(b), 1u);
}

struct TestAsset final : engine::Asset {
    DW_ASSET(TestAsset, "Test.Asset")
};

// Waits far longer than the test steps the world, so the routine is still suspended when its
// component is destroyed.
engine::Routine WaitLong() {
    co_await engine::WaitSeconds{100.0f};
}

// The world is filled with what might hold on to a handle: suspended routines, pending delayed
// calls, an inactive object, one kept across loads, an asset and a destroy still in the queue. The
// count is taken before the world exists and after it has gone, so only what the world leaves
// behind can make a difference.
TEST(HandleLeakTest, EveryHandleIsReleasedWithTheWorld) {
    const size_t before = engine::handles::LiveCount();
    {
        engine::World world;
        world.GetLog().SetEnabled(false);
        coretest::Journal j;
        SceneObject* root = world.CreateObject("Root");
        for (int i = 0; i < 5; ++i) {
            SceneObject* child = world.CreateObject("C", root->GetTransform());
            child->AddComponent<Probe>(&j, "c")->StartRoutine(WaitLong());
            child->AddComponent<Invoker>()->InvokeDelayed(&Invoker::Fire, 100.0f);
        }
        SceneObject* inactive = world.CreateObject("Inactive");
        inactive->SetActive(false);
        inactive->AddComponent<Probe>(&j, "i");
        SceneObject* kept = world.CreateObject("Kept");
        kept->AddComponent<Probe>(&j, "k");
        world.KeepAcrossLoads(kept);
        world.AddAsset(std::make_unique<TestAsset>());
        world.StepSeconds(coretest::kFrame60);

        // An object with one component holds three handles: itself, its node, the component.
        size_t withAll = engine::handles::LiveCount();
        SceneObject* extra = world.CreateObject("Extra");
        extra->AddComponent<Probe>(&j, "x");
        EXPECT_EQ(engine::handles::LiveCount(), withAll + 3);
        world.Destroy(extra);
        world.Destroy(root->GetTransform()->GetChild(0)->GetSceneObject());
        // Child 0 is only queued by the line above and still in the list, so index 4 is still the
        // last of the five children.
        world.DestroyImmediate(root->GetTransform()->GetChild(4)->GetSceneObject());
        world.StepSeconds(coretest::kFrame60);
        // `extra` gives back the 3 handles it added. The two children held 4 each, for the object,
        // its transform, the Probe and the Invoker, which makes 8 fewer than `withAll`.
        EXPECT_EQ(engine::handles::LiveCount(), withAll - 8);
        world.Destroy(root);  // still queued when the world goes
    }
    EXPECT_EQ(engine::handles::LiveCount(), before);
}

TEST(WorldCurrentTest, IsTheNewestLiveWorld) {
    // Holds only if no world is left alive by a test that ran earlier in the same process.
    EXPECT_EQ(engine::World::Current(), nullptr);
    auto first = std::make_unique<engine::World>();
    auto second = std::make_unique<engine::World>();
    EXPECT_EQ(engine::World::Current(), second.get());
    second.reset();
    EXPECT_EQ(engine::World::Current(), first.get());
    second = std::make_unique<engine::World>();
    first.reset();  // out of order
    // Ending an older world must leave the newer one current, and the older one must not come back
    // when the newer ends.
    EXPECT_EQ(engine::World::Current(), second.get());
    second.reset();
    EXPECT_EQ(engine::World::Current(), nullptr);
}

// Lookups by a final type compare type ids; by an open type they still find subclasses.
class Shape : public engine::Component {
    DW_COMPONENT(Shape, "Test.Shape")
};
class Round final : public Shape {
    DW_COMPONENT(Round, "Test.Round")
};
class Square final : public Shape {
    DW_COMPONENT(Square, "Test.Square")
};

TEST_F(DestroyTest, ComponentLookupsMatchExactFinalTypesAndSubclassesOfOpenOnesSkippingDestroyed) {
    NoFixedSteps();
    SceneObject* o = w.CreateObject("O");
    auto* square = o->AddComponent<Square>();
    auto* round = o->AddComponent<Round>();
    auto* second = o->AddComponent<Round>();
    // A lookup by the open base type returns the first match in the order of adding, here the
    // Square.
    EXPECT_EQ(o->GetComponent<Shape>(), square);
    EXPECT_EQ(o->GetComponent<Round>(), round);
    EXPECT_EQ(o->GetComponent<Square>(), square);
    EXPECT_EQ(o->GetComponents<Round>(), (std::vector<Round*>{round, second}));
    EXPECT_EQ(o->GetComponents<Shape>().size(), 3u);
    EXPECT_EQ(o->GetComponent<Invoker>(), nullptr);

    w.Destroy(round);
    w.Destroy(square);
    w.StepSeconds(coretest::kFrame60);
    EXPECT_EQ(o->GetComponent<Square>(), nullptr);
    EXPECT_EQ(o->GetComponent<Round>(), second);
    // With `square` and `round` gone, the same lookup moves on to the next one still attached.
    EXPECT_EQ(o->GetComponent<Shape>(), second);
    EXPECT_EQ(o->GetComponents<Shape>(), (std::vector<Shape*>{second}));
}

}  // namespace

/// Notes its object's name and its parent's when destroyed.
class DtorLog : public engine::Component {
    DW_COMPONENT(DtorLog, "Test.DtorLog")

public:
    explicit DtorLog(std::vector<std::string>* out) : m_Out(out) {}
    // Reads the object's name, its transform and the parent's object from inside a destructor, so
    // all of these must still exist when a component goes. This is why a world has to end its
    // objects children first.
    ~DtorLog() override {
        Transform* parent = GetTransform()->Parent();
        m_Out->push_back(Name() + (parent ? " in " + parent->GetSceneObject()->Name() : ""));
    }

private:
    std::vector<std::string>* m_Out;
};

TEST(WorldEndTest, ObjectsGoChildrenFirstWhateverTheirCreationOrder) {
    // Declared outside the block because the destructors write to it while the world is ending.
    std::vector<std::string> gone;
    {
        engine::World world;
        // Created leaf first, then re-parented, with a removal in between to stir the lists.
        SceneObject* c = world.CreateObject("C");
        SceneObject* spare = world.CreateObject("Spare");
        SceneObject* b = world.CreateObject("B");
        SceneObject* a = world.CreateObject("A");
        world.DestroyImmediate(spare);
        // The tree becomes A over B over C, the reverse of the order of creation. A teardown that
        // went newest first would take A while B and C still refer to it.
        b->GetTransform()->SetParent(a->GetTransform());
        c->GetTransform()->SetParent(b->GetTransform());
        for (SceneObject* o : {a, b, c})
            o->AddComponent<DtorLog>(&gone);
    }
    EXPECT_THAT(gone, ElementsAre("C in B", "B in A", "A"));
}
