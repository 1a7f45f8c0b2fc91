#include "game/GameTypes.h"

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsulePlaceholder.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/eventHandler.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
    ZantrelSDKSlim::RegisterKitTypes(types);
    types.RegisterComponent<ZantrelSDKSlim::GameManager>();
    types.RegisterComponent<eventHandler>();
    types.RegisterComponent<CapsulePlaceholder>();
    types.RegisterAsset<GameConfig>();
}
