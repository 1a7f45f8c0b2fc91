#pragma once
// Fixtures for the tween suite: a library on its own, driven by hand, and one inside a TestWorld.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/TestWorld.h"

namespace tweentest {

inline constexpr float kFrame60 = 1.0f / 60.0f;

using test_support::Journal;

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

    test_support::TestWorld rig;
    Journal& journal = rig.journal;
    std::shared_ptr<engine::CaptureSink>& capture = rig.log;
    engine::World& w = rig.world;
    engine::tween::TweenManager& tweens = engine::tween::Tweens(w);
};

}  // namespace tweentest
