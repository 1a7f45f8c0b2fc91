#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/haptics/ControllerRumble.h"
#include "engine/haptics/Haptics.h"

namespace {

using Kind = engine::HapticKind;
using Pattern = engine::HapticPattern;

// A world without a window's package gets the quiet one, once, and it reports not-iOS.
TEST(Haptics, WithoutAPackageTheWorldHasAQuietOne) {
    engine::World world;
    engine::HapticsPackage& package = engine::HapticsOf(world);
    EXPECT_FALSE(package.IsIOSDevice());
    package.PlayPattern(Pattern::HeavyImpact);
    package.Play(Kind::Success, true, true);
    EXPECT_EQ(&engine::HapticsOf(world), &package);
}

// The desktop package reports not-iOS and, without a controller, does nothing at all.
TEST(ControllerRumble, WithoutAControllerPatternsDoNothing) {
    engine::World world;
    engine::ControllerRumble rumble;
    world.Services().Set<engine::HapticsPackage>(&rumble);
    engine::HapticsPackage& package = engine::HapticsOf(world);
    EXPECT_EQ(&package, &rumble);
    EXPECT_FALSE(package.IsIOSDevice());
    package.PlayPattern(Pattern::HeavyImpact);
    package.Play(Kind::Success, true, true);
    EXPECT_GT(engine::ControllerRumble::RumbleOf(Pattern::HeavyImpact).low,
              engine::ControllerRumble::RumbleOf(Pattern::LightImpact).low);
}

}  // namespace
