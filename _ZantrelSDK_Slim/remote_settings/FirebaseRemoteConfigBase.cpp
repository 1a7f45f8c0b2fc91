/*
 * Keeps the remote values in the preference store and replaces them from a fetched JSON object.
 * Awake lists the current values in ConfigDefaults, flushes stored ones when the flush version has
 * changed, then logs the list. Fetch sends a request whose callback passes the result to
 * ApplyFetched, and from there to ReadFetched, which checks the known keys before writing through
 * each value's SetValue. Reads go back to the preference store, so a written value shows at the
 * next Value() call.
 */
#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfigBase.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "_ZantrelSDK_Slim/storage/Prefs.h"
#include "engine/core/World.h"
#include "engine/io/JsonText.h"
#include "engine/services/RemoteConfigClient.h"

namespace ZantrelSDKSlim {

namespace {

// Preference key for the version of the last completed flush; flushDeviceConfigIfNeeded compares
// it with the FlushDeviceConfig field.
constexpr const char* kFlushDeviceConfigKey = "FlushDeviceConfig";

// Without a current world there is no log to write to, and the message is dropped.
void LogInfo(const std::string& text) {
    if (engine::World* world = engine::World::Current()) world->GetLog().Info(text);
}

void LogError(const std::string& text) {
    if (engine::World* world = engine::World::Current()) world->GetLog().Error(text);
}

// Picks the text form by the type held in the variant. Floats use to_chars, which gives the
// shortest text that reads back to the same float and ignores the locale: 0.5f prints as 0.5.
std::string Printed(const RemoteConfigValue& value) {
    struct Printer {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(float f) const {
            char text[32];
            auto [end, ec] = std::to_chars(text, text + sizeof text, f);
            return ec == std::errc() ? std::string(text, end) : std::string();
        }
    };
    return std::visit(Printer{}, value);
}

}  // namespace

// RemoteConfigDefaults ------------------------------------------------------------------------

bool RemoteConfigDefaults::Add(std::string key, RemoteConfigValue value) {
    // The first value filed under a key wins; a duplicate changes nothing and is reported by the
    // false result.
    if (ContainsKey(key)) return false;
    m_Entries.emplace_back(std::move(key), std::move(value));
    return true;
}

bool RemoteConfigDefaults::ContainsKey(const std::string& key) const {
    return Find(key) != nullptr;
}

// Scans the entries in the order they were added. The result points into the stored entry, so it
// must not be kept across a Clear().
const RemoteConfigValue* RemoteConfigDefaults::Find(const std::string& key) const {
    for (const Entry& entry : m_Entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

// Value kinds ---------------------------------------------------------------------------------

std::string FirebaseRemoteConfigBase::FirebaseStringValue::Value() const {
    // Reads the store at each call; m_DefaultValue counts only while nothing is stored under Key,
    // such as before the first fetch or after a flush.
    return Prefs::GetString(Key, m_DefaultValue);
}
void FirebaseRemoteConfigBase::FirebaseStringValue::SetValue(std::string value) {
    Prefs::SetString(Key, value);
}

int FirebaseRemoteConfigBase::FirebaseIntValue::Value() const {
    return Prefs::GetInt(Key, m_DefaultValue);
}
void FirebaseRemoteConfigBase::FirebaseIntValue::SetValue(int value) {
    Prefs::SetInt(Key, value);
}

float FirebaseRemoteConfigBase::FirebaseFloatValue::Value() const {
    return Prefs::GetFloat(Key, m_DefaultValue);
}
void FirebaseRemoteConfigBase::FirebaseFloatValue::SetValue(float value) {
    Prefs::SetFloat(Key, value);
}

bool FirebaseRemoteConfigBase::FirebaseBoolValue::Value() const {
    // Stored as an integer, and only 1 reads as true: a stored 2 gives false.
    return Prefs::GetInt(Key, m_DefaultValue ? 1 : 0) == 1;
}
void FirebaseRemoteConfigBase::FirebaseBoolValue::SetValue(bool value) {
    Prefs::SetInt(Key, value ? 1 : 0);
}

// FirebaseRemoteConfigBase --------------------------------------------------------------------

FirebaseRemoteConfigBase::~FirebaseRemoteConfigBase() {
    // The pending callback captures this object, so the request has to be cancelled before the
    // object goes away.
    CancelFetch();
}

void FirebaseRemoteConfigBase::Fetch(FirebaseRemoteConfigUpdatedEvent i_CompletionHandler) {
    engine::World* world = engine::World::Current();
    auto* client = world ? world->Services().Get<engine::services::RemoteConfigClient>() : nullptr;
    // With no world or no client nothing is requested, and i_CompletionHandler is not called.
    if (!client) return;
    // One request is tracked at a time, so an earlier one is cancelled before its id is
    // overwritten.
    CancelFetch();
    m_FetchClient = client;
    const std::string source = client->Source();
    m_FetchRequest = client->Fetch(
        [this, i_CompletionHandler, source](const engine::services::RemoteConfigResult& result) {
            // Cleared before the completion handler runs: if the handler starts another Fetch,
            // that call finds nothing to cancel and its new id is not wiped afterwards.
            m_FetchClient = nullptr;
            m_FetchRequest = 0;
            std::string error = result.error;
            if (result.ok && !result.note.empty())
                LogInfo("FirebaseRemoteConfig: " + source + ": " + result.note);
            // ApplyFetched runs only after a successful request. When it refuses the values, it
            // puts the reason into error for the log line below.
            bool applied = result.ok && ApplyFetched(result.values, error);
            if (applied)
                LogInfo("FirebaseRemoteConfig: Fetched the remote values from " +
                        engine::InputExcerpt(source));
            else
                LogError("FirebaseRemoteConfig: Fetch from " + engine::InputExcerpt(source) +
                         " failed: " + error);
            i_CompletionHandler(applied);
        });
}

void FirebaseRemoteConfigBase::CancelFetch() {
    // A request id of 0 means none is pending, which makes repeated calls harmless.
    if (m_FetchClient && m_FetchRequest != 0) m_FetchClient->Cancel(m_FetchRequest);
    m_FetchClient = nullptr;
    m_FetchRequest = 0;
}

namespace {

std::optional<std::string> AsText(const nlohmann::json& j) {
    if (!j.is_string()) return std::nullopt;
    return j.get<std::string>();
}

// Accepts JSON integers only: 3 passes, while 3.0 and "3" do not. 2147483648, one above INT32_MAX,
// is refused instead of being cut down to an int.
std::optional<int> AsInt(const nlohmann::json& j) {
    if (!j.is_number_integer()) return std::nullopt;
    const int64_t v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

// Strict as well: 1 and "true" are not taken for a bool.
std::optional<bool> AsBool(const nlohmann::json& j) {
    if (!j.is_boolean()) return std::nullopt;
    return j.get<bool>();
}

}  // namespace

// Shared by CheckFetched and ApplyFetched, which differ only in write. The caller must pass an
// empty error: text already in it would make every check be skipped and the result false.
bool FirebaseRemoteConfigBase::ReadFetched(const nlohmann::json& values, std::string& error,
                                           bool write) {
    if (!values.is_object()) {
        error = "the values are not a JSON object";
        return false;
    }
    // Every known key is checked before anything is written: a bad value leaves all as it was.
    std::vector<std::function<void()>> writes;
    // A key absent from the JSON is no error and keeps its stored value. After the first bad value
    // the remaining checks do nothing, so error names the first failure.
    auto fit = [&](auto& value, const char* kind, auto read) {
        auto it = values.find(value.Key);
        if (it == values.end() || !error.empty()) return;
        auto v = read(*it);
        if (!v) {
            // The value is quoted in short: it may be huge, deep, or hold line breaks.
            error = "'" + value.Key + "' is not " + kind + ": " + engine::JsonExcerpt(*it);
            return;
        }
        // The target is captured by reference, since it is a member and outlives this call; the
        // parsed result is copied because v ends with the lambda.
        writes.push_back([&value, v = *v] { value.SetValue(v); });
    };
    auto text = [&](FirebaseStringValue& value) { fit(value, "a text", &AsText); };
    auto integer = [&](FirebaseIntValue& value) { fit(value, "an integer", &AsInt); };
    auto flag = [&](FirebaseBoolValue& value) { fit(value, "a bool", &AsBool); };
    // This list decides which keys are known: others in the JSON are ignored. Its order decides
    // which of several bad values gets reported.
    text(ConfigVersion);
    integer(MaxContinueAmount);
    text(ABTestVersion);
    flag(IsAdsEnabled);
    flag(IsBannerEnabled);
    flag(IsInterstitialEnabled);
    flag(IsRewardVideosEnabled);
    flag(InterstitalSessionStartEnabled);
    integer(InterstitialLevelCompleteCounter);
    integer(InterstitialLevelFailedCounter);
    integer(InterstitialMinLevel);
    integer(RewardVideoCoolDown);
    integer(InterstitialCoolDown);
    flag(IsTestSuiteEnabled);
    flag(IsRateUsEnabled);
    if (!error.empty()) return false;
    // Check mode ends here, with the queued writes dropped unrun.
    if (!write) return true;
    for (auto& w : writes)
        w();
    // Called after the last write, so an override sees the complete new set.
    RefrectPropertiesSafe();
    return true;
}

bool FirebaseRemoteConfigBase::CheckFetched(const nlohmann::json& values,
                                            std::string& error) const {
    // Nothing is written in this mode.
    return const_cast<FirebaseRemoteConfigBase*>(this)->ReadFetched(values, error, false);
}

bool FirebaseRemoteConfigBase::ApplyFetched(const nlohmann::json& values, std::string& error) {
    return ReadFetched(values, error, true);
}

// The defaults must be listed first, because the flush deletes the keys it finds in
// ConfigDefaults. Printing last shows the values left after a flush.
void FirebaseRemoteConfigBase::Awake() {
    SetDefaults();
    flushDeviceConfigIfNeeded();
    PrintRemoteConfigValues();
}

// Records what Value() gives now, so a stored value goes in ahead of the built-in one. A refused
// key ends the listing, leaving later keys out; calling this twice without a Clear() stops at the
// first key.
void FirebaseRemoteConfigBase::SetDefaults() {
    // IsRewardVideosEnabled comes after InterstitialMinLevel here, unlike the field order; the
    // printed list and the fetch defaults have always been in this order.
    if (!AddDefault(ConfigVersion.Key, ConfigVersion.Value())) return;
    if (!AddDefault(MaxContinueAmount.Key, MaxContinueAmount.Value())) return;
    if (!AddDefault(ABTestVersion.Key, ABTestVersion.Value())) return;
    if (!AddDefault(IsAdsEnabled.Key, IsAdsEnabled.Value())) return;
    if (!AddDefault(IsBannerEnabled.Key, IsBannerEnabled.Value())) return;
    if (!AddDefault(IsInterstitialEnabled.Key, IsInterstitialEnabled.Value())) return;
    if (!AddDefault(InterstitalSessionStartEnabled.Key, InterstitalSessionStartEnabled.Value()))
        return;
    if (!AddDefault(InterstitialLevelCompleteCounter.Key, InterstitialLevelCompleteCounter.Value()))
        return;
    if (!AddDefault(InterstitialLevelFailedCounter.Key, InterstitialLevelFailedCounter.Value()))
        return;
    if (!AddDefault(InterstitialMinLevel.Key, InterstitialMinLevel.Value())) return;
    if (!AddDefault(IsRewardVideosEnabled.Key, IsRewardVideosEnabled.Value())) return;
    if (!AddDefault(RewardVideoCoolDown.Key, RewardVideoCoolDown.Value())) return;
    if (!AddDefault(InterstitialCoolDown.Key, InterstitialCoolDown.Value())) return;
    if (!AddDefault(IsTestSuiteEnabled.Key, IsTestSuiteEnabled.Value())) return;
    AddDefault(IsRateUsEnabled.Key, IsRateUsEnabled.Value());
}

void FirebaseRemoteConfigBase::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "FetchTimeSpanHours", FetchTimeSpanHours);
    engine::Field(v, "FlushDeviceConfig", FlushDeviceConfig);
    engine::Field(v, "ConfigVersion", ConfigVersion);
    engine::Field(v, "MaxContinueAmount", MaxContinueAmount);
    engine::Field(v, "ABTestVersion", ABTestVersion);
    engine::Field(v, "IsAdsEnabled", IsAdsEnabled);
    engine::Field(v, "IsBannerEnabled", IsBannerEnabled);
    engine::Field(v, "IsInterstitialEnabled", IsInterstitialEnabled);
    engine::Field(v, "IsRewardVideosEnabled", IsRewardVideosEnabled);
    engine::Field(v, "InterstitalSessionStartEnabled", InterstitalSessionStartEnabled);
    engine::Field(v, "InterstitialLevelCompleteCounter", InterstitialLevelCompleteCounter);
    engine::Field(v, "InterstitialLevelFailedCounter", InterstitialLevelFailedCounter);
    engine::Field(v, "InterstitialMinLevel", InterstitialMinLevel);
    engine::Field(v, "RewardVideoCoolDown", RewardVideoCoolDown);
    engine::Field(v, "InterstitialCoolDown", InterstitialCoolDown);
    engine::Field(v, "IsTestSuiteEnabled", IsTestSuiteEnabled);
    engine::Field(v, "IsRateUsEnabled", IsRateUsEnabled);
}

// True as soon as one of the two values is zero or less: 0 and 30 give true, 30 and 30 give false.
bool FirebaseRemoteConfigBase::IsInterstitialOrRewardVideoCoolDown() const {
    return RewardVideoCoolDown.Value() <= 0 || InterstitialCoolDown.Value() <= 0;
}

void FirebaseRemoteConfigBase::flushDeviceConfigIfNeeded() {
    // "-1" stands in when no flush was ever recorded. With "1" stored and FlushDeviceConfig "2",
    // the values are flushed and "2" is stored, so the next start returns here.
    if (Prefs::GetString(kFlushDeviceConfigKey, "-1") == FlushDeviceConfig) {
        LogInfo("FirebaseRemoteConfig: No need to Flush DeviceConfig with version: " +
                FlushDeviceConfig);
        return;
    }
    LogInfo("FirebaseRemoteConfig: Flushing DeviceConfig with version: " + FlushDeviceConfig);
    // Fetched values live under these same keys, so deleting them brings back the built-in
    // defaults. Preferences not listed in ConfigDefaults are left alone.
    for (const auto& [key, value] : ConfigDefaults)
        Prefs::DeleteKey(key);
    // The version goes in only after the deletes: a crash in between flushes again next start
    // instead of keeping the old values for good.
    Prefs::SetString(kFlushDeviceConfigKey, FlushDeviceConfig);
    // The old entries must go first, as Add refuses a known key. SetDefaults then reads the values
    // again, now without the deleted ones.
    ConfigDefaults.Clear();
    SetDefaults();
}

// Builds one text and logs it in a single call, one "key = value" line per entry in the order
// SetDefaults added them.
void FirebaseRemoteConfigBase::PrintRemoteConfigValues() {
    std::string text =
        "Firebase-RemoteConfig-DefaultValues (Vars: " + std::to_string(ConfigDefaults.Count()) +
        "):\n";
    for (const auto& [key, value] : ConfigDefaults)
        text += key + " = " + Printed(value) + "\n";
    LogInfo(text);
}

// The result tells SetDefaults whether to go on; on a duplicate the earlier value stays and the
// key is logged.
bool FirebaseRemoteConfigBase::AddDefault(const std::string& key, RemoteConfigValue value) {
    if (ConfigDefaults.Add(key, std::move(value))) return true;
    LogError("FirebaseRemoteConfig: SetDefaults: key already in ConfigDefaults: " + key);
    return false;
}

}  // namespace ZantrelSDKSlim
