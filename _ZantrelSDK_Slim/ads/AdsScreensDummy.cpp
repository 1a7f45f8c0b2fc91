/*
 * Passes the placeholder screens and their close buttons to the field visitor after the base
 * component's fields, each under the name that content uses for it.
 */
#include "_ZantrelSDK_Slim/ads/AdsScreensDummy.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"

namespace ZantrelSDKSlim {

void AdsScreensDummy::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "InterstitialScreen", InterstitialScreen);
    engine::Field(v, "RewardVideoScreen", RewardVideoScreen);
    engine::Field(v, "InterstitialScreenCloseButton", InterstitialScreenCloseButton);
    engine::Field(v, "RewardVideoScreenCloseButton", RewardVideoScreenCloseButton);
}

}  // namespace ZantrelSDKSlim
