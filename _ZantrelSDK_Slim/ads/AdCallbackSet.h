#pragma once
// The shared shape of the three ad callback sets (InterstitialEvents, RewardVideoEvents,
// BannerEvents): a placement id and four callback lists.
//
// Rules:
// - "None" marks a missing placement: a new set has it, and ResetCallbacks never copies it over
//   a placement id (any other text, the empty one included, replaces it).
// - The lists are the engine's events: subscribing and unsubscribing are lock-free and safe from
//   any thread; a raise calls a snapshot in subscription order with the set's current placement.
// - InjectCallBacks(source, append) appends the source's four lists to this set's (subscribers
//   already here run first) or replaces this set's lists with copies of the source's; the
//   placement is not copied. Lists are values: later changes to either set leave the other.
// - ResetCallbacks(global, four callbacks, placement) starts from exactly the global set's
//   subscribers, subscribes the four given ones (an empty one adds nothing), then takes the
//   placement unless it is "None". Raising then calls the global subscribers first.
// - A null source or global set is an error line and nothing changes.

#include <string>

#include "engine/core/World.h"

namespace ZantrelSDKSlim {

inline constexpr const char* k_NoPlacement = "None";

/// Copies or appends the four lists of `source` into `target`, by member pointers.
template <class Set, class... Lists>
void InjectLists(Set& target, const Set* source, bool append, const char* what,
                 Lists Set::*... lists) {
    if (!source) {
        if (engine::World* world = engine::World::Current())
            world->GetLog().Error(std::string(what) + ": InjectCallBacks without a source");
        return;
    }
    if (append)
        ((target.*lists).AppendFrom(source->*lists), ...);
    else
        ((target.*lists).AssignFrom(source->*lists), ...);
}

inline void TakePlacement(std::string& placement, const std::string& i_PlacementId) {
    if (i_PlacementId != k_NoPlacement) placement = i_PlacementId;
}

}  // namespace ZantrelSDKSlim
