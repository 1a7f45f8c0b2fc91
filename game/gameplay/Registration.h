/*
 * Hands the component classes of this folder to the type registry in one call, so that the scene
 * loader can create them. The caller passes the registry in and nothing is kept here.
 */
#pragma once
// This folder's component and asset types, registered for the scene loader: the disc pair,
// capsules, fever, camera and scenery movers. Only the game's hub (GameTypes.cpp) includes this
// header, since it needs each type complete.

#include "engine/core/TypeRegistry.h"
#include "game/gameplay/CameraBehaviour.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/CapsulePool.h"
#include "game/gameplay/DealyedActivation.h"
#include "game/gameplay/FeverItemHandler.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/ProximityExplosion.h"
#include "game/gameplay/SimpleRotatorV2.h"
#include "game/gameplay/ThemeHandler.h"
#include "game/gameplay/TreeSwinger.h"
#include "game/gameplay/WingFlap.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"

// Must run before a scene that uses these components is loaded. A new component needs two edits:
// its include above, because the template call needs the complete class, and a line in this list.
// SwingingTree has no line because it is a plain record that TreeSwinger fills at start, not a
// component placed on an object.
inline void RegisterGameplayTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<eventHandler>();
    types.RegisterComponent<PlayerHandler>();
    types.RegisterComponent<CapsuleContoller>();
    types.RegisterComponent<levelCreate>();
    types.RegisterComponent<ObjectPooler>();
    types.RegisterComponent<LevelManager>();
    types.RegisterComponent<CapsulePool>();
    types.RegisterComponent<FeverItemSpawner>();
    types.RegisterComponent<FeverItemHandler>();
    types.RegisterComponent<GameSounds>();
    types.RegisterComponent<CameraBehaviour>();
    types.RegisterComponent<CameraFollow>();
    types.RegisterComponent<PigeonMovement>();
    types.RegisterComponent<TreeSwinger>();
    types.RegisterComponent<SimpleRotatorV2>();
    types.RegisterComponent<WingFlap>();
    types.RegisterComponent<ProximityExplosion>();
    types.RegisterComponent<ThemeHandler>();
    types.RegisterComponent<DealyedActivation>();
}
