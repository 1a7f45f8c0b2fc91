#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"

namespace ZantrelSDKSlim {

void RemoteSettingsManager::OnAwakeEvent() {
    Singleton<RemoteSettingsManager>::OnAwakeEvent();
    FirebaseRemoteConfig.Awake();
}

void RemoteSettingsManager::Visit(engine::FieldVisitor& v) {
    Singleton<RemoteSettingsManager>::Visit(v);
    engine::Field(v, "FirebaseRemoteConfig", FirebaseRemoteConfig);
}

}  // namespace ZantrelSDKSlim
