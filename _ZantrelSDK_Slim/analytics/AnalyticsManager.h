#pragma once
// AnalyticsManagerBase / AnalyticsManager: every analytics event of the game leaves through
// here, reached as `Managers::Instance()->Analytics`.
//
// Rules:
// - LogEvent(category, action, label, value, parameters) always writes its log line; outside the
//   editor it goes to each service that is both enabled in AnalyticsServices and initialised:
//   Facebook gets an app event named by the category, whose first parameter is category =
//   action when the label is "None" and action = label otherwise, then the parameters (a
//   repeated key keeps its first value); GameAnalytics gets the design event
//   "category:action:label" with the value. Events before a service is up are dropped, not
//   queued.
// - Start-up (the start hook): the services are set up (Facebook, then GameAnalytics; with the
//   Firebase bit, the launch event and the config-version report wait for the remote-config
//   client's ready signal), then the launch event follows 2 s after start, or 2 s after that
//   signal. The remote-config client is started (InitFirebase) whatever the bits say, so that
//   remote configuration works without the Firebase analytics service.
// - The lifecycle events read every value when they are built; level numbers are the store's
//   plus 1 while IsCurrentLevelZeroBased. Progression events go to GameAnalytics whatever the
//   switches say.
// - The service clients are the world's FacebookClient and GameAnalyticsClient services
//   (engine/services); a missing client counts as a service that never comes up.
// - The kit's folders below analytics reach it through what it implements for them: the
//   game-state machine's level reports (GameManagerV1::LevelAnalytics) and the store links'
//   events (StoreLinkEvents).
// - Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/analytics/AnalyticsTypes.h"
#include "_ZantrelSDK_Slim/core/EventAccess.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/game_manager/LevelAnalytics.h"
#include "_ZantrelSDK_Slim/utils/StoreLinkEvents.h"
#include "engine/services/AnalyticsClients.h"

namespace ZantrelSDKSlim {

class AnalyticsManager;
class StorageManager;

class AnalyticsManagerBase : public Singleton<AnalyticsManager>,
                             public GameManagerV1::LevelAnalytics,
                             public StoreLinkEvents {
public:
    // The parameter type; inside this class `kv` names the builders.
    using KeyValue = ::ZantrelSDKSlim::kv;

    /// Whether the app-launch event is sent.
    bool SendGameLaunchEvent = true;
    /// Read by nothing.
    bool SendGameLaunchEventAppsFlyer = true;
    eAnalyticsServices AnalyticsServices = eAnalyticsServices::ALL;
    /// Level numbers sent are the store's plus 1.
    bool IsCurrentLevelZeroBased = true;

    /// Raised once the remote-config (Firebase) client is ready; starts with a do-nothing handler.
    static EventAccess<> OnFirebaseInitializedEvent();

    bool IsGoogleAnalyticsEnabled() const { return Has(eAnalyticsServices::GoogleAnalytics); }
    bool IsFirebaseAnalyticsEnabled() const { return Has(eAnalyticsServices::Firebase); }
    bool IsGameAnalyticsEnabled() const { return Has(eAnalyticsServices::GameAnalytics); }
    bool IsFacebookAnalyticsEnabled() const { return Has(eAnalyticsServices::Facebook); }
    /// True when the settings asset names an AppsFlyer id.
    bool IsAppsFlyerEnabled() const;
    /// The progress store (the hub's Storage).
    StorageManager* StorageData() const;
    /// The store's CurrentLevel / HighScoreLevel, plus 1 while IsCurrentLevelZeroBased.
    int CurrentLevel() const;
    int HighScoreLevel() const;

    void OnAwakeEvent() override;
    void OnStarted() override;
    void OnDestroyed() override;
    /// The pause handler: "OnApplicationPause" with "True" or "False"; on resume Facebook
    /// activates the app again.
    void OnApplicationPause(bool paused) override;

    /// Start-up: services, AppsFlyer, the remote-config client, then the delayed launch event
    /// unless it waits for Firebase.
    void OnAppLaunch();
    virtual void InitAppsFlyer() {}
    virtual void InitAnalyticServices();
    /// Connects the remote-config client's ready signal to OnFirebaseInitialized.
    void InitFirebase();
    void FacebookInit(std::function<void()> i_OnInitialized = {});
    /// Reports the config version after every remote-config update, whatever its result.
    virtual void OnFirebaseRemotConfigUpdated(bool i_UpdateResult);
    virtual void OnGameAnalyticsInitialized() {}
    virtual void OnFacebookAnalyticsInitialized() {}

    void LevelLoaded() override;
    void LevelStarted() override;
    void LevelCompleted() override;
    void LevelFailed() override;
    void LevelContinued() override;
    void LogLevelProgress(const std::vector<KeyValue>& i_Params);
    virtual void LogRateUsEvent(bool i_IsRateUs);
    virtual void LogRateUsEvent(const std::string& i_IsRateUs);
    virtual void LogOpenUrlEvent();
    void LogOpenFromNotification(const std::string& i_Name);
    /// The store links' report: LogEvent(i_Event, i_StoreId, "None", 0, {}).
    void LogStoreLinkEvent(const std::string& i_Event, const std::string& i_StoreId) override;

    virtual void LogEvent(const std::string& i_EventCategory, const std::string& i_EventAction,
                          const std::string& i_EventLabel = "None", int64_t i_Value = 0,
                          const std::vector<KeyValue>& i_FirebaseEventTypes = {});
    void LogScreen(const std::string& /*i_ScreenName*/) {}
    void LogEventCritical(const std::string& /*i_EventAction*/, const std::string& /*i_EventLabel*/,
                          int64_t /*i_Value*/) {}
    /// A Facebook user property; the first value of a key stands for the run.
    void SetProperty(const std::string& i_Key, const std::string& i_Value);

    KeyValue kv(const std::string& i_Key, const std::string& i_Value);
    KeyValue kv(const std::string& i_Key, const char* i_Value);
    KeyValue kv(const std::string& i_Key, int i_Value);
    KeyValue kv(const std::string& i_Key, float i_Value);
    KeyValue kv(const std::string& i_Key, bool i_Value);

    void Visit(engine::FieldVisitor& v) override;

protected:
    virtual void LogAppLaunchEvent();
    virtual void TryShowInterstitial(bool /*i_IsLevelCompleted*/) {}
    virtual void LogBannerShownSuccess(const std::string& i_PlacementName);
    virtual void LogRewardVideoShownSuccess(const std::string& i_PlacementName);

    /// One app id, the first two joined by a blank, or "".
    std::string GetFacebookAppIds() const;
    std::string m_GameLaunchDetails() const;
    std::string m_SessionDetails() const;

    bool m_IsGameAnalyticsInitialized = false;
    bool m_IsFirebaseInitialized = false;
    bool m_IsFacebookAnalyticsInitialized = false;
    bool m_IsAppsFlyerInitialized = false;
    /// Scratch parameters, refilled for every Facebook event.
    engine::services::AppEventParameters m_AnalyticsDictionary;
    /// Facebook user properties of this run; never cleared.
    engine::services::UserProperties m_FbPropertyDictionary;
    KeyValue m_DummyKV;

private:
    bool Has(eAnalyticsServices bit) const {
        return (static_cast<int>(AnalyticsServices) & static_cast<int>(bit)) != 0;
    }
    engine::services::FacebookClient* Facebook() const;
    engine::services::GameAnalyticsClient* GameAnalytics() const;
    /// The entry point of the remote-config client's ready signal.
    void OnFirebaseInitialized();
    void logAppLaunchEventDelayed();
    void setFbParametersList(engine::services::AppEventParameters& map,
                             const std::vector<KeyValue>& list) const;
    /// The level events' opening parameters.
    std::vector<KeyValue> LevelSnapshot();
    KeyValue Long(const std::string& key, int64_t value);
    void Progression(engine::services::ProgressionStatus status);
    void TryShowRateUs(int mode);

    uint64_t m_ReadyRequest = 0;
    engine::EventToken m_LaunchToken;
    engine::EventToken m_UpdatedToken;
};

class AnalyticsManager : public AnalyticsManagerBase {
    DW_COMPONENT(AnalyticsManager, "ZantrelSDKSlim.AnalyticsManager")
};

}  // namespace ZantrelSDKSlim
