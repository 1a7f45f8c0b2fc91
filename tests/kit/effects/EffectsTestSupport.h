#pragma once
// Shared pieces of the effects suite: a world with physics and a log capture, stepped in frames
// of exactly one fixed step unless a test says otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace effects_test {

inline constexpr double kFixedStep = 0.02;

class EffectsFixture : public ::testing::Test {
protected:
    EffectsFixture() { world.GetLog().AddSink(sink); }

    void Frames(int n, double seconds = kFixedStep) {
        for (int i = 0; i < n; ++i)
            world.StepSeconds(seconds);
    }
    engine::SceneObject* Object(const std::string& name, engine::Vec3 position = {0, 0, 0},
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o =
            world.CreateObject(name, parent ? parent->GetTransform() : nullptr);
        o->GetTransform()->SetLocalPosition(position);
        return o;
    }

    engine::World world;
    engine::PhysicsWorld& physics = engine::PhysicsOf(world);
    std::shared_ptr<engine::CaptureSink> sink = std::make_shared<engine::CaptureSink>();
};

}  // namespace effects_test
