// Creation, activation, start and per-frame hooks: order, timing and snapshots.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/core/CoreTestSupport.h"

namespace {

using coretest::CoreTest;
using coretest::OrderedProbe;
using coretest::Probe;
using engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Never finishes by itself: it adds one to the counter, then suspends until the next frame. A
// counter that stands still over several frames therefore shows that the routine was stopped. The
// int must outlive the routine, which keeps the raw pointer.
engine::Routine CountFrames(int* n) {
    for (;;) {
        ++*n;
        co_await engine::NextFrame{};
    }
}

class LifecycleTest : public CoreTest {
protected:
    // Puts a probe on the object without running its hooks, so a test can build a whole tree first
    // and let Awaken create it in one pass. The enabled flag is set before attaching, so a probe
    // made with false is already disabled when Awaken meets it. The object owns the probe; the
    // returned pointer is just for access.
    template <class T = Probe>
    T* Attach(SceneObject* o, std::string label, bool enabled = true) {
        auto p = std::make_unique<T>(&journal, std::move(label));
        p->SetEnabled(enabled);
        // Taken before the move below, which leaves p null.
        T* raw = p.get();
        o->AttachComponent(std::move(p), /*runHooks=*/false);
        return raw;
    }
};

// Probes are attached in an order that differs from the expected one, so the result can't come
// from attachment order. Order -5 gives r-5 and c2-5, order 0 gives r0, c1, s0 and sOff, and order
// 10 gives c1+10; ties follow the tree R, C1, C2, S.
TEST_F(LifecycleTest, SceneLoadCreatesAllObjectsFirstThenHooksByOrderThenHierarchy) {
    SceneObject* r = w.CreateObject("R");
    SceneObject* c1 = w.CreateObject("C1", r->GetTransform());
    SceneObject* c2 = w.CreateObject("C2", r->GetTransform());
    SceneObject* s = w.CreateObject("S");
    std::vector<Probe*> all = {
        Attach(r, "r0"),
        Attach<OrderedProbe<-5>>(r, "r-5"),
        Attach<OrderedProbe<10>>(c1, "c1+10"),
        Attach(c1, "c1"),
        Attach<OrderedProbe<-5>>(c2, "c2-5"),
        Attach(s, "s0"),
        Attach(s, "sOff", /*enabled=*/false),
    };
    // Counts OnCreated calls that found the world only partly built. A counter is checked once
    // after Awaken, so the callbacks themselves need no assertions.
    int incompleteWorld = 0;
    for (Probe* p : all)
        p->When("OnCreated", [&] {
            // The search has to find the disabled sOff too, or the count would fall short of the
            // seven probes. "S" is the last root made and "R/C2" is a nested path, so both ends of
            // the load are covered.
            if (w.FindObjectsOfType<Probe>(true).size() != all.size() || !w.FindObject("S") ||
                !w.FindObject("R/C2"))
                ++incompleteWorld;
        });
    EXPECT_THAT(journal.Lines(), IsEmpty());

    w.Awaken({r, c1, c2, s});

    EXPECT_EQ(incompleteWorld, 0);
    // OnEnabled comes straight after the same component's OnCreated, before the next component is
    // created; there is no separate enabling pass. The disabled sOff is still created, but gets no
    // OnEnabled.
    EXPECT_THAT(
        journal.Take(),
        ElementsAre("r-5.OnCreated", "r-5.OnEnabled", "c2-5.OnCreated", "c2-5.OnEnabled",
                    "r0.OnCreated", "r0.OnEnabled", "c1.OnCreated", "c1.OnEnabled", "s0.OnCreated",
                    "s0.OnEnabled", "sOff.OnCreated", "c1+10.OnCreated", "c1+10.OnEnabled"));

    w.Awaken({r, c1, c2, s});  // a second pass finds nothing new
    EXPECT_THAT(journal.Lines(), IsEmpty());

    w.StepSeconds(coretest::kFrame60);
    std::vector<std::string> expected;
    // The hook is the outer loop because a phase finishes for all components before the next phase
    // begins. That makes 3 hooks times 6 labels, 18 lines; sOff is missing since it is disabled.
    for (const char* hook : {"OnStarted", "OnFrame", "OnAfterFrame"})
        for (const char* label : {"r-5", "c2-5", "r0", "c1", "s0", "c1+10"})
            expected.push_back(std::string(label) + "." + hook);
    EXPECT_THAT(journal.Take(), ElementsAreArray(expected));
}

// With more execution orders in use than a scene usually has, hooks still run lowest order
// first and ties in hierarchy order, frame after frame and after the order is rebuilt.
TEST_F(LifecycleTest, ManyExecutionOrdersRunLowestFirstWithTiesInHierarchyOrder) {
    // 7 and 20 share no factor, so (I * 7) % 20 meets each value from 0 to 19 once. I = 0, 1, 2, 3
    // give the orders -10, -3, 4, -9. Changing kOrders to a multiple of 7 would produce repeated
    // orders and break the expected list.
    constexpr int kOrders = 20;
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B");
    // Attached in a scrambled order of orders, -10 to 9.
    auto attachAll = [&]<int... I>(SceneObject * o, const std::string& prefix,
                                   std::integer_sequence<int, I...>) {
        (this->template Attach<OrderedProbe<(I * 7) % kOrders - 10>>(
             o, prefix + std::to_string((I * 7) % kOrders - 10)),
         ...);
    };
    attachAll(a, "a", std::make_integer_sequence<int, kOrders>{});
    attachAll(b, "b", std::make_integer_sequence<int, kOrders>{});
    w.Awaken({a, b});
    std::vector<std::string> expected;
    // Yields a-10, b-10, a-9, b-9 and so on up to a9, b9: lowest order first, with A before B on a
    // tie because A was created first.
    for (int order = -10; order < kOrders - 10; ++order)
        for (const char* prefix : {"a", "b"})
            expected.push_back(prefix + std::to_string(order) + ".OnFrame");
    // Take empties the journal, so each call reports just the lines since the last one. The filter
    // also drops the creation and start lines that come before the first frame's OnFrame.
    auto frameLines = [&] {
        std::vector<std::string> out;
        for (const std::string& line : journal.Take())
            if (line.ends_with(".OnFrame")) out.push_back(line);
        return out;
    };
    for (int frame = 0; frame < 2; ++frame) {
        w.StepSeconds(coretest::kFrame60);
        EXPECT_THAT(frameLines(), ElementsAreArray(expected)) << "frame " << frame;
    }
    w.CreateObject("C");  // the order is rebuilt
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(frameLines(), ElementsAreArray(expected));
}

// Objects made later as new roots (a copy, a level) run among the others by execution order:
// after the active scene's components of their order and before the kept scene's, in hierarchy
// order among themselves; so also once the order is made again from the scenes.
TEST_F(LifecycleTest, NewRootsRunAmongTheOthersByOrderActiveSceneBeforeKept) {
    // Each object gets its order 1 probe before its order -1 probe, so sorting by order has to
    // reverse them.
    SceneObject* a = w.CreateObject("A");
    Attach<OrderedProbe<1>>(a, "a1");
    Attach<OrderedProbe<-1>>(a, "a-1");
    SceneObject* k = w.CreateObject("K");
    Attach<OrderedProbe<1>>(k, "k1");
    Attach(k, "k0");
    Attach<OrderedProbe<-1>>(k, "k-1");
    w.Awaken({a, k});
    // K becomes a kept object before N and M exist. Creation order alone would now put K ahead of
    // them, while the expected lists put it behind them within each order.
    w.KeepAcrossLoads(k);
    // Lets the probes of A and K start now, so that the OnStarted lines checked later belong to
    // the newcomers alone.
    w.StepSeconds(coretest::kFrame60);
    journal.Take();

    SceneObject* n = w.CreateObject("N");
    SceneObject* m = w.CreateObject("M", n->GetTransform());
    Attach<OrderedProbe<1>>(n, "n1");
    Attach<OrderedProbe<-1>>(n, "n-1");
    Attach(m, "m0");
    Attach<OrderedProbe<-1>>(m, "m-1");
    w.Awaken({n, m});
    journal.Take();
    // Takes the labels by value, so appending the hook name leaves the shared list "everyone"
    // unchanged for the later checks.
    auto each = [](const char* hook, std::vector<std::string> labels) {
        for (std::string& l : labels)
            l += hook;
        return labels;
    };
    // Read it in three groups: order -1 is a-1, n-1, m-1, k-1; order 0 is m0, k0; order 1 is a1,
    // n1, k1. In each group the active scene's roots come in hierarchy order and the kept K comes
    // last.
    const std::vector<std::string> everyone = {"a-1", "n-1", "m-1", "k-1", "m0",
                                               "k0",  "a1",  "n1",  "k1"};
    w.StepSeconds(coretest::kFrame60);
    // Of filters the journal without emptying it, so the same frame can be checked for OnFrame
    // next. The Take after that clears it for the following frame.
    EXPECT_THAT(journal.Of("OnStarted"),
                ElementsAreArray(each(".OnStarted", {"n-1", "m-1", "m0", "n1"})));
    EXPECT_THAT(journal.Of("OnFrame"), ElementsAreArray(each(".OnFrame", everyone)));
    journal.Take();
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Of("OnAfterFrame"), ElementsAreArray(each(".OnAfterFrame", everyone)));
    journal.Take();

    w.CreateObject("Child", a->GetTransform());  // the order is made again from the scenes
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Of("OnFrame"), ElementsAreArray(each(".OnFrame", everyone)));
}

// Destroying objects and components takes them out of every hook list at the flush: the others
// keep their order, a disabled one still starts when enabled, and objects made afterwards are
// placed among them as usual.
TEST_F(LifecycleTest, DestroyedObjectsAndComponentsLeaveTheOthersInOrder) {
    SceneObject* a = w.CreateObject("A");
    SceneObject* b = w.CreateObject("B");
    SceneObject* c = w.CreateObject("C");
    Attach<OrderedProbe<1>>(a, "a1");
    Probe* aLow = Attach<OrderedProbe<-1>>(a, "a-1");
    Attach<OrderedProbe<1>>(b, "b1");
    Attach<OrderedProbe<-1>>(b, "b-1");
    Attach<OrderedProbe<1>>(c, "c1");
    Attach<OrderedProbe<-1>>(c, "c-1");
    // Created by Awaken but disabled, so its start is still pending when other components are
    // destroyed around it. It is used below to show that the pending start survives the flush.
    Probe* late = Attach<OrderedProbe<0>>(c, "c0", /*enabled=*/false);
    w.Awaken({a, b, c});
    w.StepSeconds(coretest::kFrame60);
    journal.Take();

    // Destroy only queues; the flush carries it out. One whole object and one single component are
    // removed, so A stays in place with a1 alone.
    w.Destroy(b);
    w.Destroy(aLow);
    w.FlushDestroyQueue();
    journal.Take();
    // Keeps OnStarted lines as well as OnFrame lines, so an unexpected second start of a surviving
    // component would also fail the comparison.
    auto hookLines = [&] {
        std::vector<std::string> out;
        for (const std::string& line : journal.Take())
            if (line.ends_with(".OnFrame") || line.ends_with(".OnStarted")) out.push_back(line);
        return out;
    };
    for (int frame = 0; frame < 2; ++frame) {
        w.StepSeconds(coretest::kFrame60);
        EXPECT_THAT(hookLines(), ElementsAre("c-1.OnFrame", "a1.OnFrame", "c1.OnFrame"))
            << "frame " << frame;
    }
    // Enabled between frames, c0 starts in the very next frame, ahead of that frame's first
    // OnFrame. From then on it runs between the order -1 and order 1 probes.
    late->SetEnabled(true);
    for (int frame = 0; frame < 2; ++frame) {
        w.StepSeconds(coretest::kFrame60);
        std::vector<std::string> expected;
        if (frame == 0) expected.push_back("c0.OnStarted");
        for (const char* line : {"c-1.OnFrame", "c0.OnFrame", "a1.OnFrame", "c1.OnFrame"})
            expected.push_back(line);
        EXPECT_THAT(hookLines(), ElementsAreArray(expected)) << "frame " << frame;
    }
    // D is the last root, so its probes go to the end of their own order groups, not to the end of
    // the whole list: d-1 follows c-1, and d1 follows c1.
    SceneObject* d = w.CreateObject("D");
    Attach<OrderedProbe<1>>(d, "d1");
    Attach<OrderedProbe<-1>>(d, "d-1");
    w.Awaken({d});
    for (int frame = 0; frame < 2; ++frame) {
        w.StepSeconds(coretest::kFrame60);
        std::vector<std::string> expected;
        if (frame == 0) expected = {"d-1.OnStarted", "d1.OnStarted"};
        for (const char* line :
             {"c-1.OnFrame", "d-1.OnFrame", "c0.OnFrame", "a1.OnFrame", "c1.OnFrame", "d1.OnFrame"})
            expected.push_back(line);
        EXPECT_THAT(hookLines(), ElementsAreArray(expected)) << "frame " << frame;
    }
}

// Awaken is handed the inactive object too, but passes over its component. SetActive(true) then
// runs both hooks before it returns, with no frame in between.
TEST_F(LifecycleTest, InactiveObjectInBulkLoadIsCreatedAtActivation) {
    SceneObject* a = w.CreateObject("A");
    SceneObject* off = w.CreateObject("Off");
    off->SetActive(false);
    Attach(a, "a");
    Probe* o = Attach(off, "off");
    w.Awaken({a, off});
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnCreated", "a.OnEnabled"));
    EXPECT_FALSE(o->IsCreated());

    off->SetActive(true);
    EXPECT_THAT(journal.Take(), ElementsAre("off.OnCreated", "off.OnEnabled"));
}

// Where and how a component comes to life during frame 2; it must not start (nor get any
// per-frame hook) before frame 3.
struct MidFrameCase {
    const char* name;
    const char* hook;  // the host hook that acts
    // Add attaches a new probe to the target, Enable switches on a disabled one, and Activate
    // switches on the inactive object that holds one.
    enum { Add, Enable, Activate } how;
    std::vector<std::string> frame2;  // the newcomer's lines in frame 2
};

class MidFrameTest : public LifecycleTest, public ::testing::WithParamInterface<MidFrameCase> {};

// Frame 1 settles the target, frame 2 lets the host act from inside one of its hooks, and frame 3
// must begin with the newcomer's OnStarted.
TEST_P(MidFrameTest, ComponentThatComesAliveDuringAFrameStartsNextFrame) {
    const MidFrameCase& tc = GetParam();
    constexpr double kDt = 1.0 / 30;  // at least one fixed step every frame
    SceneObject* target = w.CreateObject("Target");
    Probe* existing = nullptr;
    if (tc.how == MidFrameCase::Enable) {
        // The target is active here, so the probe gets its creation hooks at once and is disabled
        // afterwards. That is why the Enable case expects OnEnabled alone in frame 2.
        existing = AddProbe(target, "n");
        existing->SetEnabled(false);
    } else if (tc.how == MidFrameCase::Activate) {
        // Deactivated before the probe is added, so OnCreated is held back until the host
        // activates the target in frame 2.
        target->SetActive(false);
        existing = AddProbe(target, "n");
    }
    w.StepSeconds(kDt);
    journal.Take();

    // The host appears between frames so that all its hooks, OnStarted included, run in frame 2.
    Probe* host = AddProbe(w.CreateObject("Host"), "host");
    // Once makes the action run on the first call of the hook only. OnPhysicsStep runs at least
    // twice in frame 2, and a repeated action would add a second "n".
    host->Once(tc.hook, [&] {
        switch (tc.how) {
            case MidFrameCase::Add:
                AddProbe(target, "n");
                break;
            case MidFrameCase::Enable:
                existing->SetEnabled(true);
                break;
            case MidFrameCase::Activate:
                target->SetActive(true);
                break;
        }
    });
    w.StepSeconds(kDt);
    ASSERT_EQ(w.GetTime().FrameCount(), 2);
    // Guards the physics step cases: after the newcomer appears in the first step, a further step
    // must follow in the same frame, or the test could not show that the newcomer is left out of
    // it.
    ASSERT_GE(host->Count("OnPhysicsStep"), 2);
    EXPECT_THAT(journal.From("n"), ElementsAreArray(tc.frame2));
    journal.Take();

    w.StepSeconds(kDt);
    std::vector<std::string> frame3 = journal.From("n");
    ASSERT_FALSE(frame3.empty());
    // The start has to come before the first physics step as well, not just before OnFrame.
    EXPECT_EQ(frame3.front(), "n.OnStarted");
    EXPECT_THAT(frame3, ::testing::Contains("n.OnPhysicsStep"));
    EXPECT_THAT(frame3, ::testing::Contains("n.OnFrame"));
    EXPECT_THAT(frame3, ::testing::Contains("n.OnAfterFrame"));
}

// Shared by the cases in which the component has had no hooks before frame 2: those that add it
// and the one that activates its object.
const std::vector<std::string> kCreated = {"n.OnCreated", "n.OnEnabled"};
// The last argument builds each test's name from the case's name field. GoogleTest needs these to
// be unique and made of letters, digits or underscores, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, MidFrameTest,
    ::testing::Values(
        MidFrameCase{"AddedInOnStarted", "OnStarted", MidFrameCase::Add, kCreated},
        MidFrameCase{"AddedInFirstPhysicsStep", "OnPhysicsStep", MidFrameCase::Add, kCreated},
        MidFrameCase{"AddedInOnFrame", "OnFrame", MidFrameCase::Add, kCreated},
        MidFrameCase{"AddedInOnAfterFrame", "OnAfterFrame", MidFrameCase::Add, kCreated},
        MidFrameCase{"EnabledInOnFrame", "OnFrame", MidFrameCase::Enable, {"n.OnEnabled"}},
        MidFrameCase{"ActivatedInFirstPhysicsStep", "OnPhysicsStep", MidFrameCase::Activate,
                     kCreated}),
    [](const auto& info) { return std::string(info.param.name); });

// A phase walks the components that were there when it began. Ones added meanwhile wait, and ones
// destroyed meanwhile are skipped if their turn has not come yet.
TEST_F(LifecycleTest, PhaseRunsOverASnapshotOfComponents) {
    NoFixedSteps();
    Probe* p = AddProbe(w.CreateObject("P"), "p");
    Probe* q = AddProbe(w.CreateObject("Q"), "q");
    SceneObject* rObj = w.CreateObject("R");
    AddProbe(rObj, "r");
    AddProbe(w.CreateObject("S"), "s");
    w.StepSeconds(coretest::kFrame60);
    journal.Take();

    // Q removes one component before it in the list and one after it, and adds a new one.
    q->Once("OnFrame", [&] {
        // P has already run its OnFrame by now, so that line stays in the journal, but it gets no
        // OnAfterFrame. R comes after Q and loses both.
        w.DestroyImmediate(p);
        w.DestroyImmediate(rObj);
        AddProbe(q->GetSceneObject(), "x");
    });
    w.StepSeconds(coretest::kFrame60);
    // x was added during this phase and appears in neither list, so it misses the later
    // OnAfterFrame of this frame too.
    EXPECT_THAT(journal.Of("OnFrame"), ElementsAre("p.OnFrame", "q.OnFrame", "s.OnFrame"));
    EXPECT_THAT(journal.Of("OnAfterFrame"), ElementsAre("q.OnAfterFrame", "s.OnAfterFrame"));
    journal.Take();

    w.StepSeconds(coretest::kFrame60);
    // x sits on Q, so once started it runs right after q and before s, although it was added last.
    EXPECT_THAT(journal.Take(), ElementsAre("x.OnStarted", "q.OnFrame", "x.OnFrame", "s.OnFrame",
                                            "q.OnAfterFrame", "x.OnAfterFrame", "s.OnAfterFrame"));
}

struct InactiveCase {
    const char* name;
    // True leaves the object itself active under an inactive parent; false deactivates the object
    // itself. Both must hold back creation in the same way.
    bool underInactiveParent;
};

class InactiveTest : public LifecycleTest, public ::testing::WithParamInterface<InactiveCase> {};

TEST_P(InactiveTest, CreationRunsAtFirstActivationAndOnlyOnce) {
    NoFixedSteps();
    SceneObject* o;
    // The object whose active flag the test switches: the parent in one case, the object itself in
    // the other. The rest of the test is the same for both.
    SceneObject* toggle;
    if (GetParam().underInactiveParent) {
        toggle = w.CreateObject("Parent");
        toggle->SetActive(false);
        o = w.CreateObject("O", toggle->GetTransform());
    } else {
        o = toggle = w.CreateObject("O");
        o->SetActive(false);
    }
    Probe* p = AddProbe(o, "p");
    Frames(2);
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_THAT(journal.Take(), IsEmpty());

    toggle->SetActive(true);
    EXPECT_THAT(journal.Take(), ElementsAre("p.OnCreated", "p.OnEnabled"));
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Take(), ElementsAre("p.OnStarted", "p.OnFrame", "p.OnAfterFrame"));

    toggle->SetActive(false);
    EXPECT_THAT(journal.Take(), ElementsAre("p.OnDisabled"));
    Frames(2);
    EXPECT_THAT(journal.Take(), IsEmpty());

    toggle->SetActive(true);
    // The second activation brings OnEnabled without OnCreated, and the frame after it has no
    // OnStarted: creation and start belong to the component's life, not to each activation.
    EXPECT_THAT(journal.Take(), ElementsAre("p.OnEnabled"));
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Take(), ElementsAre("p.OnFrame", "p.OnAfterFrame"));
    EXPECT_EQ(p->Count("OnCreated"), 1);
    EXPECT_EQ(p->Count("OnStarted"), 1);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, InactiveTest,
                         ::testing::Values(InactiveCase{"DeactivatedBeforeAdding", false},
                                           InactiveCase{"ChildOfInactiveParent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndStopsItsRoutines) {
    SceneObject* p = w.CreateObject("P");
    SceneObject* c = w.CreateObject("C", p->GetTransform());
    SceneObject* g = w.CreateObject("G", c->GetTransform());
    SceneObject* off = w.CreateObject("Off", c->GetTransform());
    // Off is inactive by its own flag, so switching P on again later must not wake it.
    off->SetActive(false);
    int frames[3] = {};
    int i = 0;
    for (SceneObject* o : {p, c, g})
        AddProbe(o, o->Name())->StartRoutine(CountFrames(&frames[i++]));
    Probe* offProbe = AddProbe(off, "Off");
    Frames(3);
    EXPECT_EQ(w.RunningRoutineCount(), 3u);
    journal.Take();

    p->SetActive(false);
    // Compared without order, so the test does not fix the order in which the subtree is disabled.
    EXPECT_THAT(journal.Take(),
                UnorderedElementsAre("P.OnDisabled", "C.OnDisabled", "G.OnDisabled"));
    // Checked before any frame runs: the routines are gone as soon as SetActive returns, not at
    // their next resume.
    EXPECT_EQ(w.RunningRoutineCount(), 0u);
    // G keeps its own active flag and is inactive only through its ancestor, which is how it can
    // come back when P is activated.
    EXPECT_FALSE(g->ActiveInHierarchy());
    EXPECT_TRUE(g->ActiveSelf());
    int before[3] = {frames[0], frames[1], frames[2]};
    Frames(3);
    EXPECT_THAT(frames, ElementsAre(before[0], before[1], before[2]));
    EXPECT_THAT(journal.Take(), IsEmpty());

    p->SetActive(true);
    EXPECT_THAT(journal.Take(), UnorderedElementsAre("P.OnEnabled", "C.OnEnabled", "G.OnEnabled"));
    EXPECT_FALSE(off->ActiveInHierarchy());
    EXPECT_FALSE(offProbe->IsCreated());
    Frames(2);
    EXPECT_THAT(frames, ElementsAre(before[0], before[1], before[2]));  // not restarted
}

TEST_F(LifecycleTest, SetEnabledRunsEnableHooksAndDefersStartUntilEnabled) {
    NoFixedSteps();
    SceneObject* o = w.CreateObject("O");
    Probe* a = AddProbe(o, "a");
    Probe* b = AddProbe(o, "b");
    // b was enabled on attachment, so it gets OnDisabled now. No frame has run yet, so its
    // OnStarted is still owed and must wait until it is enabled again.
    b->SetEnabled(false);
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnCreated", "a.OnEnabled", "b.OnCreated",
                                            "b.OnEnabled", "b.OnDisabled"));
    Frames(2);
    EXPECT_EQ(b->Count("OnStarted"), 0);
    EXPECT_EQ(b->Count("OnFrame"), 0);
    journal.Take();

    a->SetEnabled(false);
    // Setting the value it already has must run no hook; the single OnDisabled below proves it, as
    // does the repeated call on b.
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsActiveAndEnabled());
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnDisabled"));
    b->SetEnabled(true);
    b->SetEnabled(true);
    EXPECT_THAT(journal.Take(), ElementsAre("b.OnEnabled"));
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Take(), ElementsAre("b.OnStarted", "b.OnFrame", "b.OnAfterFrame"));

    // Toggling a component on an inactive object runs nothing; activation sees the final state.
    o->SetActive(false);
    journal.Take();
    // Both flags are flipped while the object is inactive: a goes from off to on and b from on to
    // off. Activation then enables a alone, and since a started long ago it goes straight to
    // OnFrame.
    a->SetEnabled(true);
    b->SetEnabled(false);
    EXPECT_THAT(journal.Take(), IsEmpty());
    o->SetActive(true);
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnEnabled"));
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.Take(), ElementsAre("a.OnFrame", "a.OnAfterFrame"));
}

// A component that could not start waits through frames in which nothing changes, then starts in
// the frame after whatever lets it (enabling, activation, a move out from under an inactive
// parent), once, and runs its hooks in the frames after.
struct WaitingCase {
    const char* name;
    enum { Enable, Activate, Reparent } how;
};

class WaitingStartTest : public LifecycleTest, public ::testing::WithParamInterface<WaitingCase> {};

// The switch before the idle frames blocks the start in one of three ways, and the second switch
// lifts the same block. The two must stay matched when a case is added.
TEST_P(WaitingStartTest, StartsInTheFrameAfterItCanAndOnlyOnce) {
    NoFixedSteps();
    SceneObject* parent = w.CreateObject("Parent");
    SceneObject* o = w.CreateObject("O", parent->GetTransform());
    SceneObject* elsewhere = w.CreateObject("Elsewhere");
    // The whole chain is active at this point, so OnCreated and OnEnabled have run in all three
    // cases. Lifting the block therefore gives OnEnabled alone.
    Probe* n = AddProbe(o, "n");
    switch (GetParam().how) {
        case WaitingCase::Enable:
            n->SetEnabled(false);
            break;
        case WaitingCase::Activate:
            o->SetActive(false);
            break;
        case WaitingCase::Reparent:
            parent->SetActive(false);
            break;
    }
    Frames(3);
    EXPECT_EQ(n->Count("OnStarted"), 0);
    journal.Take();

    switch (GetParam().how) {
        case WaitingCase::Enable:
            n->SetEnabled(true);
            break;
        case WaitingCase::Activate:
            o->SetActive(true);
            break;
        case WaitingCase::Reparent:
            // The parent stays inactive; moving O under an active object is enough to make it
            // active in the hierarchy, and the hook runs inside SetParent.
            o->GetTransform()->SetParent(elsewhere->GetTransform());
            break;
    }
    EXPECT_THAT(journal.Take(), ElementsAre("n.OnEnabled"));
    w.StepSeconds(coretest::kFrame60);
    EXPECT_THAT(journal.From("n"), ElementsAre("n.OnStarted", "n.OnFrame", "n.OnAfterFrame"));
    journal.Take();
    Frames(2);
    EXPECT_THAT(journal.From("n"),
                ElementsAre("n.OnFrame", "n.OnAfterFrame", "n.OnFrame", "n.OnAfterFrame"));
    EXPECT_EQ(n->Count("OnStarted"), 1);
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, WaitingStartTest,
                         ::testing::Values(WaitingCase{"Enabled", WaitingCase::Enable},
                                           WaitingCase{"Activated", WaitingCase::Activate},
                                           WaitingCase{"Reparented", WaitingCase::Reparent}),
                         [](const auto& info) { return std::string(info.param.name); });

class ThrowingHookTest : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is the name of the hook that throws. The test drives both probes through their
// whole life, so each named hook gets its turn to throw, and then checks the log and both probes'
// counts.
TEST_P(ThrowingHookTest, IsLoggedOnceAndTheFrameGoesOn) {
    const std::string hook = GetParam();
    constexpr double kDt = 1.0 / 30;
    SceneObject* to = w.CreateObject("Thrower");
    SceneObject* okObj = w.CreateObject("Bystander");
    // The action is set before attaching, so the hooks that run inside AttachComponent throw too.
    auto owned = std::make_unique<Probe>(&journal, "t");
    // Throws on the first call alone, so exactly one error is expected even for hooks that run
    // many times.
    owned->Once(hook, [] { throw std::runtime_error("boom"); });
    // AttachComponent takes ownership and hands back a more general pointer; the cast is valid
    // because the object passed in was made as a Probe.
    auto* t = static_cast<Probe*>(to->AttachComponent(std::move(owned)));
    AddProbe(okObj, "ok");

    Frames(3, kDt);
    // Runs OnDisabled and OnEnabled while the object is alive, so a throw from OnDisabled is met
    // before destruction begins.
    t->SetEnabled(false);
    t->SetEnabled(true);
    w.Destroy(to);
    w.Destroy(okObj);
    w.FlushDestroyQueue();

    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    // The entry must name the hook, the object and the exception's own text, enough to find the
    // failing component.
    EXPECT_THAT(errors[0], HasSubstr(hook));
    EXPECT_THAT(errors[0], HasSubstr("'Thrower'"));
    EXPECT_THAT(errors[0], HasSubstr("boom"));
    // The thrower keeps receiving its hooks, and so does everyone after it.
    for (const std::string label : {"t", "ok"}) {
        SCOPED_TRACE(label);
        auto lines = journal.From(label);
        auto count = [&](const char* h) {
            return std::count(lines.begin(), lines.end(), label + "." + h);
        };
        EXPECT_EQ(count("OnCreated"), 1);
        EXPECT_EQ(count("OnStarted"), 1);
        EXPECT_EQ(count("OnFrame"), 3);
        EXPECT_EQ(count("OnAfterFrame"), 3);
        // Three frames of 1/30 s make 0.1 s, and five steps in that time fit a step of 0.02 s: one
        // in the first frame and two in each of the others. Changing kDt or the frame count
        // changes this number.
        EXPECT_EQ(count("OnPhysicsStep"), 5);
        EXPECT_EQ(count("OnDestroyed"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, ThrowingHookTest,
                         ::testing::Values("OnCreated", "OnEnabled", "OnStarted", "OnPhysicsStep",
                                           "OnFrame", "OnAfterFrame", "OnDisabled", "OnDestroyed"));

}  // namespace

namespace {
// Adds itself to the world when built and takes itself out when destroyed, counting the
// destruction. The world must still accept RemoveSystem at that moment, even when the world's own
// teardown is what destroys the system.
struct CountingSystem : engine::WorldSystem {
    engine::World& world;
    int* destroyed;
    CountingSystem(engine::World& w, int* d) : world(w), destroyed(d) { world.AddSystem(this); }
    ~CountingSystem() override {
        world.RemoveSystem(this);
        ++*destroyed;
    }
};
}  // namespace

// One slot per type: setting fills or replaces it, a null or a removal by its holder empties it,
// and the other types' slots stay as they are.
TEST(WorldServices, EachTypeHasItsOwnSlot) {
    // Local empty types are enough, because a slot is found by its type alone.
    struct A {};
    struct B {};
    struct C {};
    A a1, a2;
    B b;
    C c;
    // Set receives pointers to objects on the stack, so the registry must not delete them; the
    // test's own variables keep ownership.
    engine::ServiceRegistry services;
    services.Set(&a1);
    services.Set(&b);
    services.Set(&c);
    services.Set(&a2);
    EXPECT_EQ(services.Get<A>(), &a2);
    EXPECT_EQ(services.Get<B>(), &b);
    services.Remove(&a1);  // not its holder: it stays
    EXPECT_EQ(services.Get<A>(), &a2);
    services.Remove(&a2);
    EXPECT_EQ(services.Get<A>(), nullptr);
    // The type has to be written out, since nullptr alone does not say which slot to empty.
    services.Set<B>(nullptr);
    EXPECT_EQ(services.Get<B>(), nullptr);
    EXPECT_EQ(services.Get<C>(), &c);
    // An emptied slot can be filled again, even with an object that was replaced earlier.
    services.Set(&a1);
    EXPECT_EQ(services.Get<A>(), &a1);
    EXPECT_EQ(services.Get<C>(), &c);
}

// A service the world owns lives as long as the world and may unregister itself on the way out.
TEST(WorldServices, OwnedServicesDieWithTheWorldAndMayUnregister) {
    // Declared outside the block because the system's destructor writes to it while the world is
    // going away.
    int destroyed = 0;
    {
        engine::World w;
        // Emplace builds the service from these arguments and leaves it owned by the world, unlike
        // Set with a caller's pointer.
        auto& sys = w.Services().Emplace<CountingSystem>(w, &destroyed);
        EXPECT_EQ(w.Services().Get<CountingSystem>(), &sys);
        w.Services().Remove<CountingSystem>(nullptr);  // another pointer: the slot stays
        EXPECT_EQ(w.Services().Get<CountingSystem>(), &sys);
        w.StepSeconds(1.0 / 60);
    }
    // Exactly one destruction: the refused Remove above destroyed nothing, and the world's end
    // destroyed the service once.
    EXPECT_EQ(destroyed, 1);
}
