#pragma once
// The engine core suite's probes: a component that journals its hooks and can run an action from
// any of them, a target of delayed calls, a loader that fakes scenes; the fixture is a TestWorld.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace coretest {

using test_support::kFrame60;

using test_support::Journal;

/// Records every lifecycle hook as "<label>.<Hook>" and runs the action set for that hook.
class Probe : public engine::Component {
    DW_COMPONENT(Probe, "Test.Probe")

public:
    Probe(Journal* journal, std::string label) : m_Journal(journal), m_Label(std::move(label)) {}

    /// Runs `fn` every time `hook` is called (after recording it).
    void When(std::string hook, std::function<void()> fn) { m_Actions[std::move(hook)] = fn; }
    /// Runs `fn` the first time `hook` is called.
    void Once(std::string hook, std::function<void()> fn) {
        auto shared = std::make_shared<bool>(false);
        When(std::move(hook), [shared, fn] {
            if (!*shared) {
                *shared = true;
                fn();
            }
        });
    }
    int Count(const std::string& hook) const {
        auto it = m_Counts.find(hook);
        return it == m_Counts.end() ? 0 : it->second;
    }
    const std::string& Label() const { return m_Label; }

    void OnCreated() override { Hit("OnCreated"); }
    void OnEnabled() override { Hit("OnEnabled"); }
    void OnStarted() override { Hit("OnStarted"); }
    void OnFrame() override { Hit("OnFrame"); }
    void OnAfterFrame() override { Hit("OnAfterFrame"); }
    void OnPhysicsStep() override { Hit("OnPhysicsStep"); }
    void OnDisabled() override { Hit("OnDisabled"); }
    void OnDestroyed() override { Hit("OnDestroyed"); }

protected:
    void Hit(const char* hook) {
        m_Journal->Add(m_Label + "." + hook);
        ++m_Counts[hook];
        auto it = m_Actions.find(hook);
        if (it == m_Actions.end()) return;
        auto fn = it->second;  // the action may destroy this component
        fn();
    }

private:
    Journal* m_Journal;
    std::string m_Label;
    std::map<std::string, int> m_Counts;
    std::map<std::string, std::function<void()>> m_Actions;
};

/// Target of delayed calls: records the frame of every call.
class Invoker : public engine::Component {
    DW_COMPONENT(Invoker, "Test.Invoker")

public:
    void Fire() {
        fires.push_back(GetWorld().GetTime().FrameCount());
        if (onFire) onFire();
    }
    void Other() { others.push_back(GetWorld().GetTime().FrameCount()); }

    std::vector<int64_t> fires, others;
    std::function<void()> onFire;
};

/// Builds every scene as one object named "Loaded:<scene>".
class FakeLoader : public engine::ContentLoader {
public:
    bool LoadScene(engine::World& world, const std::string& name) override {
        loads.push_back(name);
        if (onLoad) onLoad();
        world.CreateObject("Loaded:" + name);
        return true;
    }
    std::vector<engine::Asset*> LoadResourcesOfType(engine::World&, std::string_view) override {
        return {};
    }

    std::vector<std::string> loads;
    std::function<void()> onLoad;
};

template <int N>
class OrderedProbe final : public Probe {
    DW_COMPONENT(OrderedProbe, "Test.OrderedProbe")
    DW_EXECUTION_ORDER(N)

public:
    using Probe::Probe;
};

/// A world with a journal and a captured log.
class CoreTest : public ::testing::Test {
protected:
    template <class T = Probe>
    T* AddProbe(engine::SceneObject* o, std::string label) {
        return o->AddComponent<T>(&journal, std::move(label));
    }
    /// Keeps OnPhysicsStep out of journals that check whole frames.
    void NoFixedSteps() { w.GetTime().SetFixedStep(3600 * engine::kTicksPerSecond); }
    void Frames(int n, double dt = kFrame60) {
        for (int i = 0; i < n; ++i)
            w.StepSeconds(dt);
    }
    std::vector<std::string> ErrorLines() const { return rig.Errors(); }

    test_support::TestWorld rig;
    Journal& journal = rig.journal;
    std::shared_ptr<engine::CaptureSink>& log = rig.log;
    engine::World& w = rig.world;
};

}  // namespace coretest
