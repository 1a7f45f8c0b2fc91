/*
 * Looks up the world's haptics package; without one, it registers a silent package that later
 * calls find.
 */
#include "engine/haptics/Haptics.h"

#include "engine/core/World.h"

namespace engine {

HapticsPackage& HapticsOf(World& world) {
    if (HapticsPackage* package = world.Services().Get<HapticsPackage>()) return *package;
    auto& owned = world.Services().Emplace<NoHaptics>();
    world.Services().Set<HapticsPackage>(&owned);
    return owned;
}

}  // namespace engine
