/*
 * Registers the ad components and the promotion asset type with the engine, so that scenes and
 * resources can name them. The engine's video types go into the same registry first, since the ad
 * players show through them.
 */
#include "_ZantrelSDK_Slim/ads/Registration.h"

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/ads/AdsBannerBgPanel.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugButtons.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugOpener.h"
#include "_ZantrelSDK_Slim/ads/AdsManager.h"
#include "_ZantrelSDK_Slim/ads/AdsScreensDummy.h"
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayer.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayerChunks.h"
#include "engine/video/VideoPlayer.h"

namespace ZantrelSDKSlim {

void RegisterAdsTypes(engine::TypeRegistry& types) {
    // The engine's video player they show through.
    engine::RegisterVideoTypes(types);
    types.RegisterComponent<AdsManager>();
    types.RegisterComponent<AdsScreensDummy>();
    types.RegisterComponent<AdsBannerBgPanel>();
    types.RegisterComponent<AdsDebugButtons>();
    types.RegisterComponent<AdsDebugOpener>();
    types.RegisterComponent<CrossPromoVid>();
    types.RegisterComponent<VideoAdPlayer>();
    types.RegisterComponent<VideoAdPlayerChunks>();
    // Registered as an asset, not a component: it is a record loaded from resources and referred
    // to by the promotion panel.
    types.RegisterAsset<AdConfiguration>();
}

}  // namespace ZantrelSDKSlim
