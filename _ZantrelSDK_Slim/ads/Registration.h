#pragma once
// This folder's component and asset types, registered for the scene loader: ads and cross-
// promotion. Only the kit's hub (KitTypes.cpp) includes this header, since it needs each type
// complete.

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/ads/AdsBannerBgPanel.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugButtons.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugOpener.h"
#include "_ZantrelSDK_Slim/ads/AdsManager.h"
#include "_ZantrelSDK_Slim/ads/AdsScreensDummy.h"
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayer.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayerChunks.h"
#include "engine/core/TypeRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace ZantrelSDKSlim {

inline void RegisterAdsTypes(engine::TypeRegistry& types) {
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
    types.RegisterAsset<AdConfiguration>();
}

}  // namespace ZantrelSDKSlim
