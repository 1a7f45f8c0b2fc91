#include "_ZantrelSDK_Slim/KitTypes.h"

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/ads/AdsBannerBgPanel.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugButtons.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugOpener.h"
#include "_ZantrelSDK_Slim/ads/AdsManager.h"
#include "_ZantrelSDK_Slim/ads/AdsScreensDummy.h"
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayer.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayerChunks.h"
#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/InteractionManager.h"
#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/core/TestingButtons.h"
#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/effects/FixedTimeParticleSystem.h"
#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"
#include "_ZantrelSDK_Slim/effects/SimpleRotator.h"
#include "_ZantrelSDK_Slim/effects/TriggerCheckBase.h"
#include "_ZantrelSDK_Slim/effects/UVPanner.h"
#include "_ZantrelSDK_Slim/menus/Animators.h"
#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/menus/FeedbackPopup.h"
#include "_ZantrelSDK_Slim/menus/ImageToggle.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PluginsVersion.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "_ZantrelSDK_Slim/sound/HapticManager.h"
#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/video/VideoPlayer.h"

namespace ZantrelSDKSlim {

void RegisterKitTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<KeepAcrossLoads>();
    types.RegisterComponent<Managers>();
    types.RegisterComponent<InteractionManager>();
    types.RegisterComponent<TestingButtons>();
    types.RegisterComponent<StorageManager>();
    types.RegisterComponent<RemoteSettingsManager>();
    types.RegisterComponent<AnalyticsManager>();
    types.RegisterComponent<MenuManager>();
    types.RegisterComponent<MenuManagerV1::MenuScreensRefs>();
    types.RegisterComponent<ExtendedButton>();
    types.RegisterComponent<ImageToggle>();
    types.RegisterComponent<AnchorMover>();
    types.RegisterComponent<Mover>();
    types.RegisterComponent<Rotator>();
    types.RegisterComponent<Scaler>();
    types.RegisterComponent<TextBlinker>();
    types.RegisterComponent<SplashScreenManager>();
    types.RegisterComponent<ExplodingObjectBase>();
    types.RegisterComponent<TriggerCheckBase>();
    types.RegisterComponent<UVPanner>();
    types.RegisterComponent<SimpleRotator>();
    types.RegisterComponent<FixedTimeParticleSystem>();
    types.RegisterComponent<PoolManager>();
    types.RegisterComponent<RateUsPopUp>();
    types.RegisterComponent<FeedbackManager>();
    types.RegisterAsset<FeedbackPopupOpenBasicLogic>();
    types.RegisterAsset<GameSettings>();
    types.RegisterAsset<PluginsVersion>();
    types.RegisterAsset<SDKVersions>();
    // Sound: the kit's manager and the engine's sources and clips it plays through.
    engine::RegisterAudioTypes(types);
    types.RegisterComponent<SoundManager>();
    types.RegisterComponent<HapticManager>();
    // Ads and cross-promotion, with the engine's video player they show through.
    engine::RegisterVideoTypes(types);
    types.RegisterComponent<AdsManager>();
    types.RegisterComponent<AdsScreensDummy>();
    types.RegisterComponent<AdsBannerBgPanel>();
    types.RegisterComponent<AdsDebugButtons>();
    types.RegisterComponent<AdsDebugOpener>();
    types.RegisterComponent<CrossPromoVid>();
    types.RegisterComponent<VideoAdPlayer>();
    types.RegisterComponent<VideoAdPlayerChunks>();
    types.RegisterAsset<AdConfiguration>();
}

}  // namespace ZantrelSDKSlim
