#pragma once
// The scene manager that owns the remote values and starts them when it is created.

#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfig.h"

namespace ZantrelSDKSlim {

class RemoteSettingsManager : public Singleton<RemoteSettingsManager> {
    DW_COMPONENT(RemoteSettingsManager, "ZantrelSDKSlim.RemoteSettingsManager")

public:
    /// The remote values, built with the manager.
    ::ZantrelSDKSlim::FirebaseRemoteConfig FirebaseRemoteConfig;

    void Visit(engine::FieldVisitor& v) override;

protected:
    /// Defaults, flush and printed list of the remote values.
    void OnAwakeEvent() override;
};

}  // namespace ZantrelSDKSlim
