#pragma once
// Shared fixtures for the engine core suite: a journal of hook calls and a probe component that
// writes to it and can run an action from any hook.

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

namespace coretest {

inline constexpr double kFrame60 = 1.0 / 60.0;

/// Ordered record of "label.Hook" lines.
class Journal {
public:
    void Add(std::string line) { m_Lines.push_back(std::move(line)); }
    std::vector<std::string> Take() { return std::exchange(m_Lines, {}); }
    const std::vector<std::string>& Lines() const { return m_Lines; }
    /// The lines that end in ".<hook>", in order.
    std::vector<std::string> Of(std::string_view hook) const {
        std::vector<std::string> out;
        std::string suffix(1, '.');
        suffix += hook;
        for (const auto& l : m_Lines)
            if (l.size() >= suffix.size() && l.ends_with(suffix)) out.push_back(l);
        return out;
    }
    /// The lines that start with "<label>.", in order.
    std::vector<std::string> From(std::string_view label) const {
        std::vector<std::string> out;
        std::string prefix(label);
        prefix += '.';
        for (const auto& l : m_Lines)
            if (l.starts_with(prefix)) out.push_back(l);
        return out;
    }

private:
    std::vector<std::string> m_Lines;
};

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
    CoreTest() { w.GetLog().AddSink(log); }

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
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> out;
        for (auto& l : log->Lines())
            if (l.level == engine::LogLevel::Error) out.push_back(l.text);
        return out;
    }

    Journal journal;  // declared before the world: hooks may write to it until the world is gone
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    engine::World w;
};

}  // namespace coretest
