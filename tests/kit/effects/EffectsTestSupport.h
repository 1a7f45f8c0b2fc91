#pragma once
// Shared pieces of the effects suite: a TestWorld with physics, stepped in frames of exactly one
// fixed step unless a test says otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestWorld.h"

namespace effects_test {

inline constexpr double kFixedStep = 0.02;

class EffectsFixture : public ::testing::Test {
protected:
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

    test_support::TestWorld rig{{.frameSeconds = kFixedStep}};
    engine::World& world = rig.world;
    engine::PhysicsWorld& physics = engine::PhysicsOf(world);
    std::shared_ptr<engine::CaptureSink>& sink = rig.log;
};

}  // namespace effects_test
