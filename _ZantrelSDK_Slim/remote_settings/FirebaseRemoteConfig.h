#pragma once
// The game's remote values: the kit's set, nothing added.

#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfigBase.h"

namespace ZantrelSDKSlim {

class FirebaseRemoteConfig : public FirebaseRemoteConfigBase {
public:
    void SetDefaults() override { FirebaseRemoteConfigBase::SetDefaults(); }

protected:
    void RefrectPropertiesSafe() override {}
};

}  // namespace ZantrelSDKSlim
