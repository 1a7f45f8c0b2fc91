#include "game/GameTypes.h"

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CameraBehaviour.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/CapsulePool.h"
#include "game/gameplay/DealyedActivation.h"
#include "game/gameplay/FeverItemHandler.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/ProximityExplosion.h"
#include "game/gameplay/SimpleRotatorV2.h"
#include "game/gameplay/WingFlap.h"
#include "game/gameplay/ThemeHandler.h"
#include "game/gameplay/TreeSwinger.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"
#include "game/loader/Loader.h"
#include "game/screens/FailedButtonHandler.h"
#include "game/screens/HUDManager.h"
#include "game/screens/InputManager.h"
#include "game/screens/MuteToggleButton.h"
#include "game/screens/PlayHint.h"
#include "game/screens/NextLevelButtonHandler.h"
#include "game/screens/Screen_LevelCompleted.h"
#include "game/screens/Screen_LevelFailed.h"
#include "game/screens/Screen_Welcome.h"
#include "game/screens/ThemeColor.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
    ZantrelSDKSlim::RegisterKitTypes(types);
    types.RegisterComponent<ZantrelSDKSlim::GameManager>();
    types.RegisterComponent<eventHandler>();
    types.RegisterComponent<PlayerHandler>();
    types.RegisterComponent<CapsuleContoller>();
    types.RegisterComponent<levelCreate>();
    types.RegisterComponent<ObjectPooler>();
    types.RegisterComponent<LevelManager>();
    types.RegisterComponent<CapsulePool>();
    types.RegisterComponent<FeverItemSpawner>();
    types.RegisterComponent<FeverItemHandler>();
    types.RegisterComponent<ZantrelSDKSlim::InputManager>();
    types.RegisterComponent<ZantrelSDKSlim::HUDManager>();
    types.RegisterAsset<GameConfig>();
    types.RegisterComponent<GameSounds>();
    // The scenery's materials, meshes and trigger volumes.
    engine::RegisterRenderTypes(types);
    engine::RegisterPhysicsTypes(types);
    types.RegisterComponent<CameraBehaviour>();
    types.RegisterComponent<CameraFollow>();
    types.RegisterComponent<PigeonMovement>();
    types.RegisterComponent<TreeSwinger>();
    types.RegisterComponent<SimpleRotatorV2>();
    types.RegisterComponent<WingFlap>();
    types.RegisterComponent<ProximityExplosion>();
    types.RegisterComponent<ThemeHandler>();
    types.RegisterComponent<DealyedActivation>();
    types.RegisterComponent<Screen_Welcome>();
    types.RegisterComponent<ThemeColor>();
    types.RegisterComponent<MuteToggleButton>();
    types.RegisterComponent<PlayHint>();
    types.RegisterComponent<Screen_LevelCompleted>();
    types.RegisterComponent<Screen_LevelFailed>();
    types.RegisterComponent<NextLevelButtonHandler>();
    types.RegisterComponent<FailedButtonHandler>();
    types.RegisterComponent<Loader>();
}
