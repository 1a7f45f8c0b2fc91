/*
 * Turns moments of the game into analytics events. The level, ad and link methods collect their
 * values, from the progress store where needed, and pass them to LogEvent, which writes a log line
 * and, outside the editor, feeds the Facebook and GameAnalytics clients. OnStarted sets the
 * services up before it arranges the launch event, which fires from a timer. The initialised flags
 * gate LogEvent and SetProperty, so what is sent too early does not reach that service later. A
 * missing store or client gives zeros, empty text or a skipped call.
 */
#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"

#include "_ZantrelSDK_Slim/core/InteractionManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/core/RateUsOffer.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/remote_settings/FirebaseInitialized.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PopupMode.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "_ZantrelSDK_Slim/utils/Utils.h"
#include "engine/core/World.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/services/RemoteConfigClient.h"

namespace ZantrelSDKSlim {

using engine::services::AppEventParameters;
using engine::services::ProgressionStatus;

namespace {

// The parameters are a list of pairs that does not itself refuse a repeated key, so
// setFbParametersList asks here before each append.
bool HasKey(const AppEventParameters& map, const std::string& key) {
    for (const auto& entry : map)
        if (entry.first == key) return true;
    return false;
}

// Fills the first occurrence of each numbered hole with the argument at that position. A hole
// without an argument stays as text and a surplus argument is dropped: "a {0} b {1}" with the
// single argument "7" gives "a 7 b {1}".
std::string Format(std::string pattern, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string hole = "{" + std::to_string(i) + "}";
        if (size_t at = pattern.find(hole); at != std::string::npos)
            pattern.replace(at, hole.size(), args[i]);
    }
    return pattern;
}

// Null while there is no hub or the hub has no remote settings; callers must check.
RemoteSettingsManager* Remote() {
    Managers* hub = Managers::Instance();
    return hub ? hub->RemoteSettings.Get() : nullptr;
}

// Read afresh on each call, so it follows remote updates; empty text when there are no remote
// settings.
std::string ConfigVersion() {
    RemoteSettingsManager* remote = Remote();
    return remote ? remote->FirebaseRemoteConfig.ConfigVersion.Value() : std::string();
}

}  // namespace

// The wrapper refers to one static list shared by the whole program, so handlers can be added
// before any manager exists and stay after it is gone.
EventAccess<> AnalyticsManagerBase::OnFirebaseInitializedEvent() {
    return EventAccess<>(FirebaseInitializedList());
}

// Properties ------------------------------------------------------------------------------------

bool AnalyticsManagerBase::IsAppsFlyerEnabled() const {
    GameSettings* settings = SingletonAsset<GameSettings>::Instance();
    return settings && !settings->General.AppsFlyerId.empty();
}

StorageManager* AnalyticsManagerBase::StorageData() const {
    Managers* hub = Managers::Instance();
    return hub ? hub->Storage.Get() : nullptr;
}

// With IsCurrentLevelZeroBased a stored 4 is reported as 5, and a missing store as 1; without it
// they are 4 and 0. HighScoreLevel follows the same rule.
int AnalyticsManagerBase::CurrentLevel() const {
    StorageManager* store = StorageData();
    return (store ? store->CurrentLevel() : 0) + (IsCurrentLevelZeroBased ? 1 : 0);
}

int AnalyticsManagerBase::HighScoreLevel() const {
    StorageManager* store = StorageData();
    return (store ? store->HighScoreLevel() : 0) + (IsCurrentLevelZeroBased ? 1 : 0);
}

engine::services::FacebookClient* AnalyticsManagerBase::Facebook() const {
    return GetWorld().Services().Get<engine::services::FacebookClient>();
}

engine::services::GameAnalyticsClient* AnalyticsManagerBase::GameAnalytics() const {
    return GetWorld().Services().Get<engine::services::GameAnalyticsClient>();
}

// Start-up ---------------------------------------------------------------------------------------

void AnalyticsManagerBase::OnAwakeEvent() {
    Singleton<AnalyticsManager>::OnAwakeEvent();
}

void AnalyticsManagerBase::OnStarted() {
    Singleton<AnalyticsManager>::OnStarted();
    OnAppLaunch();
}

void AnalyticsManagerBase::OnDestroyed() {
    Singleton<AnalyticsManager>::OnDestroyed();
    // The lists are static and outlive this manager: a later raise must not reach it.
    OnFirebaseInitializedEvent().Remove(m_LaunchToken);
    RemoteSettingsManager::OnFirebaseRemotConfigUpdated().Remove(m_UpdatedToken);
    // A nonzero id means the ready callback has not run yet. It captures this manager, so the
    // request is withdrawn with it.
    if (m_ReadyRequest != 0)
        if (auto* client = GetWorld().Services().Get<engine::services::RemoteConfigClient>())
            client->Cancel(m_ReadyRequest);
}

void AnalyticsManagerBase::OnAppLaunch() {
    // Must stay ahead of InitFirebase: it subscribes the launch event to the list that the ready
    // signal raises, and a signal handled earlier would find no launch handler there.
    InitAnalyticServices();
    InitAppsFlyer();
    // The remote-config client starts whatever the Firebase bit says: remote configuration is
    // not an analytics service, and its ready signal is what starts every fetch.
    InitFirebase();
    // With Firebase the launch event waits for the ready signal (subscribed in the set-up).
    if (IsFirebaseAnalyticsEnabled()) return;
    // Reached only without the Firebase bit; calling it with the bit set would send the launch
    // event twice, once from here and once from the ready signal.
    logAppLaunchEventDelayed();
}

// Common end of both start paths: a direct call, or the handler of the ready event. The two
// seconds also give Facebook's asynchronous set-up time to finish; if it takes longer, the launch
// event misses Facebook, because LogEvent does not queue.
void AnalyticsManagerBase::logAppLaunchEventDelayed() {
    InvokeDelayed(&AnalyticsManagerBase::LogAppLaunchEvent, 2.0f);
}

void AnalyticsManagerBase::InitAnalyticServices() {
    engine::services::FacebookClient* facebook = Facebook();
    if (IsFacebookAnalyticsEnabled() && !(facebook && facebook->IsInitialized()))
        FacebookInit([this] { OnFacebookAnalyticsInitialized(); });

    if (IsGameAnalyticsEnabled() && !m_IsGameAnalyticsInitialized) {
        // Records that the set-up has been made, even when no client exists, so a second call does
        // not repeat it. Senders look the client up again and skip a null one.
        m_IsGameAnalyticsInitialized = true;
        if (engine::services::GameAnalyticsClient* ga = GameAnalytics()) {
            GameSettings* settings = SingletonAsset<GameSettings>::Instance();
            // GameAnalytics takes its lists of permitted dimension values before it is
            // initialised, so this precedes Initialize. Without a settings asset the client starts
            // with no lists from here.
            if (settings)
                ga->SetCustomDimensions(settings->Analytics.GameAnalyticsCustomDimensions01,
                                        settings->Analytics.GameAnalyticsCustomDimensions02,
                                        settings->Analytics.GameAnalyticsCustomDimensions03);
            ga->Initialize();
        }
        OnGameAnalyticsInitialized();
    }

    if (IsFirebaseAnalyticsEnabled() && !m_IsFirebaseInitialized) {
        // Both handlers are bound to this object's life, and the tokens are kept so that
        // OnDestroyed can take them off the static lists. With the Firebase bit off neither is
        // added, and remote-config updates are not reported through this event.
        m_LaunchToken = OnFirebaseInitializedEvent().AddWhileAlive(
            this, &AnalyticsManagerBase::logAppLaunchEventDelayed);
        m_UpdatedToken = RemoteSettingsManager::OnFirebaseRemotConfigUpdated().AddWhileAlive(
            this, &AnalyticsManagerBase::OnFirebaseRemotConfigUpdated);
    }
}

void AnalyticsManagerBase::InitFirebase() {
    auto* client = GetWorld().Services().Get<engine::services::RemoteConfigClient>();
    // A nonzero id marks a request still waiting, so a repeated call does not register a second
    // callback; the callback sets it back to 0.
    if (!client || m_ReadyRequest != 0) return;
    // The callback holds this reference beside the raw pointer and touches the manager only after
    // the reference still resolves.
    engine::Ref<engine::Component> alive(this);
    m_ReadyRequest = client->WhenReady([this, alive] {
        if (!alive.Get()) return;
        m_ReadyRequest = 0;
        OnFirebaseInitialized();
    });
}

void AnalyticsManagerBase::FacebookInit(std::function<void()> i_OnInitialized) {
    engine::services::FacebookClient* facebook = Facebook();
    const bool ready = facebook && facebook->IsInitialized();
    GetWorld().GetLog().Info(std::string("FB INIT: ") + (ready ? "True" : "False"));
    // Without a client the callback given by the caller is never run.
    if (!facebook) return;
    if (ready) {
        facebook->ActivateApp();
        return;
    }
    // The client lives as long as the world; this manager may not.
    engine::Ref<AnalyticsManager> self = engine::Ref<AnalyticsManager>::FromObjectUnchecked(this);
    facebook->Init([self, facebook, done = std::move(i_OnInitialized)] {
        AnalyticsManager* manager = self.Get();
        // Also protects the callback passed in: the one from InitAnalyticServices captures a raw
        // manager pointer, so it may run only once the manager is known to be alive.
        if (!manager) return;
        // Raised before the callback runs, so that events logged from
        // OnFacebookAnalyticsInitialized already pass the check in LogEvent.
        static_cast<AnalyticsManagerBase*>(manager)->m_IsFacebookAnalyticsInitialized = true;
        facebook->ActivateApp();
        if (done) done();
    });
}

// Entered from the ready callback of InitFirebase. Raising the list runs logAppLaunchEventDelayed
// when the Firebase bit was set at start-up, along with whatever other code has subscribed.
void AnalyticsManagerBase::OnFirebaseInitialized() {
    engine::Log& log = GetWorld().GetLog();
    log.Info("Firebase-OnFirebaseInitialized() Setting Crashlytics");
    log.Info("Firebase-OnFirebaseInitialized() Invoking OnFirebaseInitializedEvent");
    const engine::Event<>& event = FirebaseInitializedList();
    if (!event.IsEmpty()) event.Raise();
}

void AnalyticsManagerBase::OnFirebaseRemotConfigUpdated(bool /*i_UpdateResult*/) {
    const std::string version = ConfigVersion();
    // SetProperty keeps the first value it accepted for a key, while the events below carry the
    // current one. If version "7" is accepted and "8" follows in the same run, the user property
    // stays "7" and the design event is "ConfigVersion_8".
    SetProperty("ConfigVersion", version);
    if (IsGameAnalyticsEnabled() && m_IsGameAnalyticsInitialized)
        if (engine::services::GameAnalyticsClient* ga = GameAnalytics()) {
            ga->SetCustomDimension01("ConfigVersion_" + version);
            ga->DesignEvent("ConfigVersion_" + version);
        }
    if (IsFacebookAnalyticsEnabled() && m_IsFacebookAnalyticsInitialized)
        if (engine::services::FacebookClient* facebook = Facebook()) {
            // The scratch list is shared with LogEvent, so each user clears it before filling it.
            m_AnalyticsDictionary.clear();
            m_AnalyticsDictionary.emplace_back("Version", version);
            facebook->LogAppEvent("ConfigVersion", std::nullopt, m_AnalyticsDictionary);
        }
}

// Fan-out ----------------------------------------------------------------------------------------

void AnalyticsManagerBase::LogEvent(const std::string& i_EventCategory,
                                    const std::string& i_EventAction,
                                    const std::string& i_EventLabel, int64_t i_Value,
                                    const std::vector<KeyValue>& i_FirebaseEventTypes) {
    // The line is written before any check, so it shows events that no service receives. Of the
    // parameters it gives just the number, not the contents.
    engine::World& world = GetWorld();
    world.GetLog().Info("Analytics.LogEvent: " + i_EventCategory + " " + i_EventAction + " " +
                        i_EventLabel + " " + std::to_string(i_Value) +
                        " FirebaseParams: " + std::to_string(i_FirebaseEventTypes.size()));
    // In the editor the event ends here, after its log line, so play sessions there add nothing to
    // the services through this method.
    if (world.App().IsEditor()) return;

    if (IsFacebookAnalyticsEnabled() && m_IsFacebookAnalyticsInitialized)
        if (engine::services::FacebookClient* facebook = Facebook()) {
            m_AnalyticsDictionary.clear();
            // "None" stands for no label. LogEvent("RateUs", "True") gives RateUs = True, while a
            // level event with action "LevelId" and label "5" gives LevelId = 5.
            if (i_EventLabel == "None")
                m_AnalyticsDictionary.emplace_back(i_EventCategory, i_EventAction);
            else
                m_AnalyticsDictionary.emplace_back(i_EventAction, i_EventLabel);
            if (!i_FirebaseEventTypes.empty())
                setFbParametersList(m_AnalyticsDictionary, i_FirebaseEventTypes);
            // The optional number is left empty, so i_Value does not reach Facebook; it goes to
            // the log and to GameAnalytics.
            facebook->LogAppEvent(i_EventCategory, std::nullopt, m_AnalyticsDictionary);
        }

    if (IsGameAnalyticsEnabled() && m_IsGameAnalyticsInitialized)
        if (engine::services::GameAnalyticsClient* ga = GameAnalytics()) {
            std::string name;
            float value = 0;
            StorageManager* store = StorageData();
            // The launch event's action is the long details text, which would make a different
            // event name for nearly every player. It is replaced by the launch count, as in
            // "LogAppLaunchEvent:GameLaunchCount:12", with the total attempts as the value. This
            // relies on LogAppLaunchEvent passing exactly this category, which it takes from
            // Utils::GetFuncName().
            if (i_EventCategory == "LogAppLaunchEvent") {
                name = "LogAppLaunchEvent:GameLaunchCount:" +
                       std::to_string(store ? store->GameLaunchCount() : 0);
                value = static_cast<float>(store ? store->TotalAttempts() : 0);
            } else {
                // A level event for level 5 ends in ":LevelId:5" with the value 0. The label is
                // always part of the name, even when it is "None".
                name = i_EventCategory + ":" + i_EventAction + ":" + i_EventLabel;
                value = static_cast<float>(i_Value);
            }
            ga->DesignEvent(name, value);
        }
}

void AnalyticsManagerBase::setFbParametersList(AppEventParameters& map,
                                               const std::vector<KeyValue>& list) const {
    for (const KeyValue& p : list) {
        // The pair LogEvent put in first counts too: with action "Place" and label "home", a
        // parameter named "Place" is passed over and "home" stays.
        if (HasKey(map, p.key)) continue;
        // The kind flags choose which value field is read; an entry with none of them set adds
        // nothing.
        if (p.IsString)
            map.emplace_back(p.key, p.valueString);
        else if (p.IsLong)
            map.emplace_back(p.key, p.valueLong);
        else if (p.IsDouble)
            map.emplace_back(p.key, p.valueDouble);
    }
}

// Sends the whole list of properties each time, not just the new one: after "UDID", a call for
// "DateInstalled" sends both. While Facebook is not up nothing is stored, so a later call with the
// same key can still set it.
void AnalyticsManagerBase::SetProperty(const std::string& i_Key, const std::string& i_Value) {
    if (!IsFacebookAnalyticsEnabled() || !m_IsFacebookAnalyticsInitialized) return;
    engine::services::FacebookClient* facebook = Facebook();
    if (!facebook) return;
    for (const auto& entry : m_FbPropertyDictionary)
        if (entry.first == i_Key) return;
    m_FbPropertyDictionary.emplace_back(i_Key, i_Value);
    // The user id goes first, so that the properties that follow are sent for this device's user.
    facebook->SetUserId(engine::DeviceInfoOf(GetWorld()).UniqueIdentifier);
    facebook->UpdateUserProperties(m_FbPropertyDictionary);
}

// Fills the shared scratch member and returns a copy, so several calls in one parameter list each
// keep their own key and value.
AnalyticsManagerBase::KeyValue AnalyticsManagerBase::kv(const std::string& i_Key,
                                                        const std::string& i_Value) {
    m_DummyKV.key = i_Key;
    m_DummyKV.SetValueString(i_Value);
    return m_DummyKV;
}

// Needed for string literals: without this overload a literal would choose the bool one, since
// pointer to bool is a standard conversion and beats the conversion to std::string. Null becomes
// empty text.
AnalyticsManagerBase::KeyValue AnalyticsManagerBase::kv(const std::string& i_Key,
                                                        const char* i_Value) {
    return kv(i_Key, std::string(i_Value ? i_Value : ""));
}

AnalyticsManagerBase::KeyValue AnalyticsManagerBase::kv(const std::string& i_Key, int i_Value) {
    m_DummyKV.key = i_Key;
    m_DummyKV.SetValueLong(i_Value);
    return m_DummyKV;
}

AnalyticsManagerBase::KeyValue AnalyticsManagerBase::kv(const std::string& i_Key, float i_Value) {
    m_DummyKV.key = i_Key;
    m_DummyKV.SetValueDouble(i_Value);
    return m_DummyKV;
}

// Sent as the text "True" or "False", not as a number.
AnalyticsManagerBase::KeyValue AnalyticsManagerBase::kv(const std::string& i_Key, bool i_Value) {
    return kv(i_Key, std::string(i_Value ? "True" : "False"));
}

// Has its own name because a kv call with an int64_t would be ambiguous between the int, float and
// bool overloads. Plain int values widen to it without loss.
AnalyticsManagerBase::KeyValue AnalyticsManagerBase::Long(const std::string& key, int64_t value) {
    m_DummyKV.key = key;
    m_DummyKV.SetValueLong(value);
    return m_DummyKV;
}

// At most two ids are used: with a, b and c the result is "a b".
std::string AnalyticsManagerBase::GetFacebookAppIds() const {
    engine::services::FacebookClient* facebook = Facebook();
    const std::vector<std::string> ids = facebook ? facebook->AppIds() : std::vector<std::string>{};
    if (ids.empty()) return "";
    if (ids.size() == 1) return ids[0];
    return ids[0] + " " + ids[1];
}

// Lifecycle events -------------------------------------------------------------------------------

std::string AnalyticsManagerBase::m_GameLaunchDetails() const {
    StorageManager* store = StorageData();
    engine::services::FacebookClient* facebook = Facebook();
    const std::vector<std::string> ids = facebook ? facebook->AppIds() : std::vector<std::string>{};
    // Each argument's position is its hole number, so a new value must be added at the end or the
    // holes renumbered. Missing ids still pass empty text, which keeps the later positions in
    // place.
    return Format(
        "GameLaunch: {0} HighScoreLevel: {1} TotalAttempts: {2} TotalVideosWatched: {3} FbIds: "
        "{4} {5} Installed: {6} (Days: {7}) Name: {8} Config: {9}",
        {std::to_string(store ? store->GameLaunchCount() : 0), std::to_string(HighScoreLevel()),
         std::to_string(store ? store->TotalAttempts() : 0),
         std::to_string(store ? store->TotalVideosWatched() : 0), ids.size() > 0 ? ids[0] : "",
         ids.size() > 1 ? ids[1] : "", store ? store->DateInstalled() : "",
         std::to_string(store ? store->DateInstalledElapsedDays() : 0),
         GetWorld().App().ProductName(), ConfigVersion()});
}

// CurrentLevel() already includes the plus 1, so this text shows the same level number as the
// level events.
std::string AnalyticsManagerBase::m_SessionDetails() const {
    StorageManager* store = StorageData();
    return Format("CurrentLevel: {0} SessionAttempts: {1} TotalAttempts: {2}",
                  {std::to_string(CurrentLevel()),
                   std::to_string(store ? store->GameOverSessionAttempts() : 0),
                   std::to_string(store ? store->TotalAttempts() : 0)});
}

void AnalyticsManagerBase::LogAppLaunchEvent() {
    engine::Log& log = GetWorld().GetLog();
    const std::string prefix = GetSceneObject()->Name() + "-" + Utils::GetFuncName();
    log.Info(prefix + "(): " + m_GameLaunchDetails());
    GameSettings* settings = SingletonAsset<GameSettings>::Instance();
    log.Info(prefix + "(): GameAnalytics iOS: '" +
             (settings ? settings->Analytics.GAIOSName() : "None") + "'  GameAnalytics Android: '" +
             (settings ? settings->Analytics.GAAndroidName() : "None") + "'");

    StorageManager* store = StorageData();
    // The switch holds back just the event; the log lines above and the user properties below do
    // not depend on it.
    if (SendGameLaunchEvent) {
        std::vector<KeyValue> params;
        params.push_back(Long("GameLaunchCount", store ? store->GameLaunchCount() : 0));
        params.push_back(Long("HighScoreLevel", store ? store->HighScoreLevel() : 0));
        params.push_back(Long("TotalAttempts", store ? store->TotalAttempts() : 0));
        params.push_back(Long("TotalVideosWatched", store ? store->TotalVideosWatched() : 0));
        params.push_back(kv("DateInstalled", store ? store->DateInstalled() : ""));
        params.push_back(kv("FacebookAppIds", GetFacebookAppIds()));
        // With the label "None", Facebook's first pair is the category with the whole details
        // text; GameAnalytics gets the short name that LogEvent builds for this category.
        LogEvent(Utils::GetFuncName(), m_GameLaunchDetails(), "None", 0, params);
    }
    SetProperty("UDID", engine::DeviceInfoOf(GetWorld()).UniqueIdentifier);
    SetProperty("DateInstalled", store ? store->DateInstalled() : "");
}

// Reads the store at the moment of the call. Callers append their own values after these four, and
// since the first value of a key wins on Facebook, an appended repeat of one of these keys would
// have no effect there.
std::vector<AnalyticsManagerBase::KeyValue> AnalyticsManagerBase::LevelSnapshot() {
    StorageManager* store = StorageData();
    std::vector<KeyValue> params;
    params.push_back(Long("CurrentScore", store ? store->CurrentScore() : 0));
    params.push_back(Long("HighScore", store ? store->HighScore() : 0));
    params.push_back(Long("CurrentLevel", CurrentLevel()));
    params.push_back(Long("HighScoreLevel", HighScoreLevel()));
    return params;
}

// Skips LogEvent, so this leaves no line in the log. The level is sent as text, "5" for a stored 4
// with the plus 1.
void AnalyticsManagerBase::Progression(ProgressionStatus status) {
    if (engine::services::GameAnalyticsClient* ga = GameAnalytics())
        ga->ProgressionEvent(status, std::to_string(CurrentLevel()));
}

void AnalyticsManagerBase::TryShowRateUs(int mode) {
    Managers* hub = Managers::Instance();
    if (!hub || !hub->InteractionManager) return;
    // As gives null when the popup is unset or of another type, and no offer is made. The popup
    // receives the level with the plus 1, so levels chosen for it must use that numbering.
    if (RateUsOffer* popup = hub->InteractionManager->RateUsPopup.As<RateUsOffer>())
        popup->TryShowRateUsOnSpecificLevel(CurrentLevel(), static_cast<ePopupMode>(mode));
}

// Sends no event; loading a level is just a chance for the rate offer, and LevelStarted makes the
// report.
void AnalyticsManagerBase::LevelLoaded() {
    TryShowRateUs(static_cast<int>(ePopupMode::LevelLoad));
}

void AnalyticsManagerBase::LevelStarted() {
    StorageManager* store = StorageData();
    std::vector<KeyValue> params = LevelSnapshot();
    params.push_back(Long("CurrentLevelAttempts", store ? store->CurrentLevelAttempts() : 0));
    LogEvent(Utils::GetFuncName(), "LevelId", std::to_string(CurrentLevel()), 0, params);
    Progression(ProgressionStatus::Start);
}

// Both reports go out before the ad and the rate offer, so nothing those do can change the numbers
// sent for this level.
void AnalyticsManagerBase::LevelCompleted() {
    StorageManager* store = StorageData();
    std::vector<KeyValue> params = LevelSnapshot();
    params.push_back(Long("CurrentLevelAttempts", store ? store->CurrentLevelAttempts() : 0));
    LogEvent(Utils::GetFuncName(), "LevelId", std::to_string(CurrentLevel()), 0, params);
    Progression(ProgressionStatus::Complete);
    TryShowInterstitial(true);
    TryShowRateUs(static_cast<int>(ePopupMode::LevelComplete));
}

void AnalyticsManagerBase::LevelFailed() {
    StorageManager* store = StorageData();
    std::vector<KeyValue> params = LevelSnapshot();
    params.push_back(Long("GameOverSessionAttempts", store ? store->GameOverSessionAttempts() : 0));
    params.push_back(Long("TotalAttempts", store ? store->TotalAttempts() : 0));
    params.push_back(Long("CurrentLevelAttempts", store ? store->CurrentLevelAttempts() : 0));
    LogEvent(Utils::GetFuncName(), "LevelId", std::to_string(CurrentLevel()), 0, params);
    Progression(ProgressionStatus::Fail);
    // False tells the hook that the level was lost. Unlike a completed level, a failed one makes
    // no rate offer.
    TryShowInterstitial(false);
}

void AnalyticsManagerBase::LevelContinued() {
    std::vector<KeyValue> params = LevelSnapshot();
    // The parameter takes its name from the remote setting's own key. Without remote settings it
    // is left out, while CurrContinueAmount below is still sent, as 0 if there is no game manager.
    if (RemoteSettingsManager* remote = Remote()) {
        const auto& max = remote->FirebaseRemoteConfig.MaxContinueAmount;
        params.push_back(Long(max.Key, max.Value()));
    }
    Managers* hub = Managers::Instance();
    params.push_back(Long("CurrContinueAmount",
                          hub && hub->GameManager ? hub->GameManager->CurrContinueAmount : 0));
    // No progression event follows: a continue goes on with the attempt that LevelStarted
    // reported.
    LogEvent(Utils::GetFuncName(), "LevelId", std::to_string(CurrentLevel()), 0, params);
}

// Adds no snapshot, so the caller supplies every parameter it wants beside the level number.
void AnalyticsManagerBase::LogLevelProgress(const std::vector<KeyValue>& i_Params) {
    LogEvent(Utils::GetFuncName(), "LevelId", std::to_string(CurrentLevel()), 0, i_Params);
}

void AnalyticsManagerBase::LogRateUsEvent(bool i_IsRateUs) {
    LogEvent("RateUs", i_IsRateUs ? "True" : "False", "None", 0, {});
}

// Callers with text must pass a std::string; a bare literal would pick the bool overload and be
// sent as "True".
void AnalyticsManagerBase::LogRateUsEvent(const std::string& i_IsRateUs) {
    LogEvent("RateUs", i_IsRateUs, "None", 0, {});
}

void AnalyticsManagerBase::LogOpenUrlEvent() {
    LogEvent("OpenUrlAppPage", "None", "None", 0, {});
}

void AnalyticsManagerBase::LogOpenFromNotification(const std::string& i_Name) {
    LogEvent(Utils::GetFuncName(), i_Name, "None", 0, {});
}

void AnalyticsManagerBase::LogStoreLinkEvent(const std::string& i_Event,
                                             const std::string& i_StoreId) {
    LogEvent(i_Event, i_StoreId, "None", 0, {});
}

// Both directions are logged, but only a return to the foreground goes further. The activation
// asks the client itself whether it is up, not this manager's flag or service switch.
void AnalyticsManagerBase::OnApplicationPause(bool paused) {
    Singleton<AnalyticsManager>::OnApplicationPause(paused);
    LogEvent("OnApplicationPause", paused ? "True" : "False", "None", 0, {});
    if (paused) return;
    if (engine::services::FacebookClient* facebook = Facebook())
        if (facebook->IsInitialized()) facebook->ActivateApp();
}

void AnalyticsManagerBase::LogBannerShownSuccess(const std::string& i_PlacementName) {
    // Braced lists are evaluated from left to right and each kv returns a copy, so the shared
    // scratch member is free again for the next one.
    LogEvent("ad_show", "banner", "true", 0,
             {kv("Type", "banner"), kv("Place", i_PlacementName), kv("Success", "true")});
}

void AnalyticsManagerBase::LogRewardVideoShownSuccess(const std::string& i_PlacementName) {
    // Facebook receives rewardVideo = True, then Type, Place and Success; GameAnalytics receives
    // "ad_show:rewardVideo:True" without the placement, which travels only as a parameter.
    LogEvent("ad_show", "rewardVideo", "True", 0,
             {kv("Type", "reward"), kv("Place", i_PlacementName), kv("Success", true)});
}

// Offers the configurable switches to the visitor; the initialised flags, tokens and scratch lists
// are state of the run and are not offered here.
void AnalyticsManagerBase::Visit(engine::FieldVisitor& v) {
    Singleton<AnalyticsManager>::Visit(v);
    engine::Field(v, "SendGameLaunchEvent", SendGameLaunchEvent);
    engine::Field(v, "SendGameLaunchEventAppsFlyer", SendGameLaunchEventAppsFlyer);
    engine::Field(v, "AnalyticsServices", AnalyticsServices);
    engine::Field(v, "IsCurrentLevelZeroBased", IsCurrentLevelZeroBased);
}

}  // namespace ZantrelSDKSlim
