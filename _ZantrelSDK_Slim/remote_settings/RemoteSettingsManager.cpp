/*
 * Takes the remote values from start-up through a fetch to a single announcement. The ready signal
 * starts both the fetch and a timer, and the two paths meet in one completion method, where a flag
 * lets the first through and drops the other. The listeners sit in a list that belongs to the
 * process, not to a manager, so they can join before one exists.
 */
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"

#include "_ZantrelSDK_Slim/remote_settings/FirebaseInitialized.h"
#include "_ZantrelSDK_Slim/storage/Prefs.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

namespace {

void DoNothing(bool) {}

class UpdatedEvent : public engine::Event<bool> {
public:
    UpdatedEvent() { Add(&DoNothing); }
};

// Built on first use, so a static initializer elsewhere may join it without depending on the order
// of initialization.
engine::Event<bool>& UpdatedList() {
    static UpdatedEvent event;
    return event;
}

}  // namespace

EventAccess<bool> RemoteSettingsManager::OnFirebaseRemotConfigUpdated() {
    return EventAccess<bool>(UpdatedList());
}

void RemoteSettingsManager::ClearPrefs() {
    Prefs::DeleteAll();
}

void RemoteSettingsManager::OnAwakeEvent() {
    Singleton<RemoteSettingsManager>::OnAwakeEvent();
    FirebaseRemoteConfig.Awake();
}

void RemoteSettingsManager::OnEnabled() {
    Singleton<RemoteSettingsManager>::OnEnabled();
    m_ReadyToken = EventAccess<>(FirebaseInitializedList())
                       .AddWhileAlive(this, &RemoteSettingsManager::OnFirebaseInitialized);
    GetWorld().GetLog().Info("RemoteSettingsManager: OnEnable");
}

void RemoteSettingsManager::OnDisabled() {
    Singleton<RemoteSettingsManager>::OnDisabled();
    // Gives back the token taken in OnEnabled, so that switching the component off and on again
    // does not leave two subscriptions.
    EventAccess<>(FirebaseInitializedList()).Remove(m_ReadyToken);
    // A fetch still out would call back into values that may go with this object.
    FirebaseRemoteConfig.CancelFetch();
}

void RemoteSettingsManager::OnFirebaseInitialized() {
    engine::World& world = GetWorld();
    world.GetLog().Info("RemoteSettingsManager: OnFirebaseInitialized");
    FirebaseRemoteConfig.OnFirebaseInitialized();
    if (!(world.App().IsEditor() && IgnoreRemoteConfigInEditor))
        FirebaseRemoteConfig.Fetch(FirebaseRemoteConfigUpdatedEvent::Bind(
            this, &RemoteSettingsManager::onFirebaseRemotConfigUpdatedCompletion));
    // Started even when the fetch is skipped or there is no client to answer it; then this timer
    // is what brings the announcement, with false.
    InvokeDelayed(&RemoteSettingsManager::onFirebaseRemotConfigUpdatedCompletionDelayed,
                  FirebaseRemoteConfigTimeout);
}

void RemoteSettingsManager::onFirebaseRemotConfigUpdatedCompletion(bool i_IsUpdated) {
    if (m_IsFirebaseRemoteCalled) return;
    // Set before the handlers run, so a handler that leads back here cannot cause a second
    // announcement.
    m_IsFirebaseRemoteCalled = true;
    CancelDelayed(&RemoteSettingsManager::onFirebaseRemotConfigUpdatedCompletionDelayed);
    UpdatedList().Raise(i_IsUpdated);
}

void RemoteSettingsManager::onFirebaseRemotConfigUpdatedCompletionDelayed() {
    onFirebaseRemotConfigUpdatedCompletion(false);
}

void RemoteSettingsManager::Visit(engine::FieldVisitor& v) {
    Singleton<RemoteSettingsManager>::Visit(v);
    engine::Field(v, "FirebaseRemoteConfigTimeout", FirebaseRemoteConfigTimeout);
    engine::Field(v, "IgnoreRemoteConfigInEditor", IgnoreRemoteConfigInEditor);
    engine::Field(v, "FirebaseRemoteConfig", FirebaseRemoteConfig);
}

}  // namespace ZantrelSDKSlim
