#pragma once
// RemoteSettingsManager: owns the remote values, starts them when it is created, and once the
// remote-config client is ready fetches new values and announces, once per run, that the update
// has finished.
//
// Rules:
// - The values start (defaults, flush, printed list) in the creation hook, before anything else
//   can read them.
// - The ready signal (FirebaseInitialized.h, which analytics raises and hands out as
//   AnalyticsManagerBase::OnFirebaseInitializedEvent; joined while active) starts a fetch
//   (skipped in the editor with IgnoreRemoteConfigInEditor) and a time-out of
//   FirebaseRemoteConfigTimeout seconds.
// - The announcement OnFirebaseRemotConfigUpdated(bool) comes exactly once per run: from the
//   fetch's completion (true when values were applied) or from the time-out (false), whichever
//   is first; the other is ignored. Nothing resets it.
// - The client's answers reach the manager at the world's hand-over point (engine/core/
//   Deliveries.h): in a window whenever they come, on a fixed clock in the frame that asked, so a
//   headless run announces the same at the same frame every time.
// - Handlers may join or leave the announcement from any thread.

#include "_ZantrelSDK_Slim/core/EventAccess.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfig.h"

namespace ZantrelSDKSlim {

class RemoteSettingsManager : public Singleton<RemoteSettingsManager> {
    DW_COMPONENT(RemoteSettingsManager, "ZantrelSDKSlim.RemoteSettingsManager")

public:
    /// The update-finished announcement; starts with a do-nothing handler.
    static EventAccess<bool> OnFirebaseRemotConfigUpdated();

    /// Seconds to wait for the fetch before announcing anyway.
    float FirebaseRemoteConfigTimeout = 3;
    /// Inside the editor, skip the fetch.
    bool IgnoreRemoteConfigInEditor = false;
    /// The remote values, built with the manager.
    ::ZantrelSDKSlim::FirebaseRemoteConfig FirebaseRemoteConfig;

    /// Fetches at most every 6 hours.
    void SetProductionMode() { FirebaseRemoteConfig.FetchTimeSpanHours = 6; }
    /// Fetches every time.
    void SetTestMode() { FirebaseRemoteConfig.FetchTimeSpanHours = 0; }
    /// Deletes every entry of the preference store, the player's progress included.
    void ClearPrefs();

    /// The ready signal's handler: fetch and time-out.
    void OnFirebaseInitialized();
    /// Whether the announcement was made.
    bool IsAnnounced() const { return m_IsFirebaseRemoteCalled; }

    void OnEnabled() override;
    void OnDisabled() override;
    void Visit(engine::FieldVisitor& v) override;

protected:
    /// Defaults, flush and printed list of the remote values.
    void OnAwakeEvent() override;

private:
    void onFirebaseRemotConfigUpdatedCompletion(bool i_IsUpdated);
    void onFirebaseRemotConfigUpdatedCompletionDelayed();

    bool m_IsFirebaseRemoteCalled = false;
    engine::EventToken m_ReadyToken;
};

}  // namespace ZantrelSDKSlim
