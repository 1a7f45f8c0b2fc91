#pragma once
// Fixtures for the tween suite: a library on its own, driven by hand, and one inside a world.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace tweentest {

inline constexpr float kFrame60 = 1.0f / 60.0f;

/// Ordered record of what callbacks saw.
class Journal {
public:
    void Add(std::string line) { m_Lines.push_back(std::move(line)); }
    /// A callback that writes `line`.
    engine::tween::Callback Writer(std::string line) {
        return [this, line = std::move(line)] { Add(line); };
    }
    std::vector<std::string> Take() { return std::exchange(m_Lines, {}); }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    std::vector<std::string> m_Lines;
};

/// A library that belongs to no world; `Step` plays it with the same delta for both clocks.
class StandaloneTest : public ::testing::Test {
protected:
    StandaloneTest() { log.AddSink(capture); }

    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            tweens.Update(dt, dt);
    }

    Journal journal;
    engine::Log log;
    std::shared_ptr<engine::CaptureSink> capture = std::make_shared<engine::CaptureSink>();
    engine::tween::TweenManager tweens{&log, 7};
};

/// A world whose frames drive its library.
class WorldTest : public ::testing::Test {
protected:
    WorldTest() { w.GetLog().AddSink(capture); }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            w.StepSeconds(dt);
    }
    engine::Transform& NewNode(const std::string& name, engine::Vec3 position = {0, 0, 0}) {
        engine::Transform* t = w.CreateObject(name)->GetTransform();
        t->SetPosition(position);
        return *t;
    }
    int ErrorCount() const { return capture->Count(engine::LogLevel::Error); }

    Journal journal;  // before the world: callbacks may write to it while the world ends
    std::shared_ptr<engine::CaptureSink> capture = std::make_shared<engine::CaptureSink>();
    engine::World w;
    engine::tween::TweenManager& tweens = engine::tween::Tweens(w);
};

}  // namespace tweentest
