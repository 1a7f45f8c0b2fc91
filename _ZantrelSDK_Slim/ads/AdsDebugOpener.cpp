/*
 * Switches the opener object on or off from the editor state and the remote test-suite flag. Start
 * and each remote-config announcement lead to the same Refresh, which reads the flag afresh and
 * keeps no copy of it.
 */
#include "_ZantrelSDK_Slim/ads/AdsDebugOpener.h"

#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void AdsDebugOpener::Refresh() {
    engine::SceneObject* opener = m_Opener.Get();
    if (!opener) return;
    RemoteSettingsManager* remote = RemoteSettingsManager::Instance();
    // In the editor the flag is not read at all; elsewhere a missing remote manager hides the
    // opener.
    const bool allowed = GetWorld().App().IsEditor() ||
                         (remote && remote->FirebaseRemoteConfig.IsTestSuiteEnabled.Value());
    opener->SetActive(allowed);
}

void AdsDebugOpener::OnEnabled() {
    Component::OnEnabled();
    m_UpdatedToken = RemoteSettingsManager::OnFirebaseRemotConfigUpdated().AddWhileAlive(
        this, &AdsDebugOpener::OnRemoteConfigUpdated);
}

void AdsDebugOpener::OnDisabled() {
    Component::OnDisabled();
    // The token from OnEnabled removes just this subscription; without this, enabling again would
    // add a second one.
    RemoteSettingsManager::OnFirebaseRemotConfigUpdated().Remove(m_UpdatedToken);
}

void AdsDebugOpener::OnStarted() {
    Refresh();
}

void AdsDebugOpener::OnRemoteConfigUpdated(bool) {
    Refresh();
}

void AdsDebugOpener::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_Opener", m_Opener);
}

}  // namespace ZantrelSDKSlim
