#pragma once
// The values the publisher can change remotely without a new build, each with a local default.
//
// Rules:
// - A value object knows its key and its default; its Value() reads the preference store under
//   the key on every call (the default when nothing is stored) and SetValue() writes it at once.
//   What a fetch stored therefore survives restarts.
// - Awake(), run by the remote settings manager at its creation: SetDefaults (ConfigDefaults
//   gets every value's current Value, in a fixed order), then the flush (when the build's
//   FlushDeviceConfig differs from the one the device last saw, every remote key is deleted and
//   ConfigDefaults is collected again), then one log message listing ConfigDefaults.
// - Keys other than the remote values' (the progress store's) are never touched by the flush.
// - Fetch asks the world's remote-config client (engine/services) for a JSON object of key to
//   value. Each key that names a remote value must carry that value's kind (text, integer,
//   number, bool); other keys are ignored. Only when every known key fits are the values written
//   through their Value setters, then the handler gets true; a failure (the client's, or a value
//   of the wrong kind) is an error line, writes nothing and gives false. Without a client the
//   handler is never called.
// - Main thread only.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Reflect.h"

namespace engine::services {
class RemoteConfigClient;
}

namespace ZantrelSDKSlim {

/// The fetch's completion: true when new remote values were applied.
using FirebaseRemoteConfigUpdatedEvent = engine::Delegate<bool>;

/// One boxed value of ConfigDefaults.
using RemoteConfigValue = std::variant<std::string, int, float, bool>;

/// Key to value, in the order of addition; a key appears at most once.
class RemoteConfigDefaults {
public:
    using Entry = std::pair<std::string, RemoteConfigValue>;

    /// False, adding nothing, when the key is already present.
    bool Add(std::string key, RemoteConfigValue value);
    bool ContainsKey(const std::string& key) const;
    /// The value under `key`, or nullptr.
    const RemoteConfigValue* Find(const std::string& key) const;
    void Clear() { m_Entries.clear(); }
    size_t Count() const { return m_Entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
};

class FirebaseRemoteConfigBase {
public:
    /// A remote value: its key, its local default, and a Value that the concrete kinds keep in
    /// the preference store.
    template <class T>
    class FirebaseGenericValueType {
    public:
        FirebaseGenericValueType(std::string i_Key, T i_DefaultValue)
            : Key(std::move(i_Key)), m_DefaultValue(std::move(i_DefaultValue)) {}
        virtual ~FirebaseGenericValueType() = default;

        virtual T Value() const { return m_Value; }
        virtual void SetValue(T value) { m_Value = std::move(value); }
        /// Replaces the default; with `i_UpdateValue` also sets Value to it (a store write for
        /// the concrete kinds).
        void SetToDefaultValue(T i_DefaultValue, bool i_UpdateValue) {
            m_DefaultValue = i_DefaultValue;
            if (i_UpdateValue) SetValue(std::move(i_DefaultValue));
        }

        void Visit(engine::FieldVisitor& v) {
            engine::Field(v, "Key", Key);
            engine::Field(v, "m_DefaultValue", m_DefaultValue);
        }

    private:
        // Unused by the concrete kinds, which go through the store.
        T m_Value{};

    public:
        /// The store key and the remote key.
        std::string Key;

    protected:
        T m_DefaultValue;
    };

    class FirebaseStringValue : public FirebaseGenericValueType<std::string> {
    public:
        using FirebaseGenericValueType::FirebaseGenericValueType;
        std::string Value() const override;
        void SetValue(std::string value) override;
    };

    class FirebaseIntValue : public FirebaseGenericValueType<int> {
    public:
        using FirebaseGenericValueType::FirebaseGenericValueType;
        int Value() const override;
        void SetValue(int value) override;
    };

    class FirebaseFloatValue : public FirebaseGenericValueType<float> {
    public:
        using FirebaseGenericValueType::FirebaseGenericValueType;
        float Value() const override;
        void SetValue(float value) override;
    };

    /// Stored as the int 1 or 0; any other stored number reads as false.
    class FirebaseBoolValue : public FirebaseGenericValueType<bool> {
    public:
        using FirebaseGenericValueType::FirebaseGenericValueType;
        bool Value() const override;
        void SetValue(bool value) override;
    };

    /// Minimum hours between remote fetches.
    int FetchTimeSpanHours = 6;
    /// The flush version of this build.
    std::string FlushDeviceConfig = "1";
    FirebaseStringValue ConfigVersion{"ConfigVersion", "0.1"};
    FirebaseIntValue MaxContinueAmount{"MaxContinueAmount", 1};
    FirebaseStringValue ABTestVersion{"ABTestVersion", ""};
    FirebaseBoolValue IsAdsEnabled{"IsAdsEnabled", true};
    FirebaseBoolValue IsBannerEnabled{"IsBannerEnabled", false};
    FirebaseBoolValue IsInterstitialEnabled{"IsInterstitialEnabled", false};
    FirebaseBoolValue IsRewardVideosEnabled{"IsRewardVideosEnabled", true};
    FirebaseBoolValue InterstitalSessionStartEnabled{"InterstitalSessionStartEnabled", false};
    FirebaseIntValue InterstitialLevelCompleteCounter{"InterstitialLevelCompleteCounter", 0};
    FirebaseIntValue InterstitialLevelFailedCounter{"InterstitialLevelFailedCounter", 0};
    FirebaseIntValue InterstitialMinLevel{"InterstitialMinLevel", 0};
    FirebaseIntValue RewardVideoCoolDown{"RewardVideoCoolDown", 0};
    FirebaseIntValue InterstitialCoolDown{"InterstitialCoolDown", 0};
    FirebaseBoolValue IsTestSuiteEnabled{"IsTestSuiteEnabled", false};
    FirebaseBoolValue IsRateUsEnabled{"IsRateUsEnabled", true};
    /// Every remote key with its last known value: the defaults handed to the next fetch.
    RemoteConfigDefaults ConfigDefaults;

    FirebaseRemoteConfigBase() = default;
    FirebaseRemoteConfigBase(const FirebaseRemoteConfigBase&) = delete;
    FirebaseRemoteConfigBase& operator=(const FirebaseRemoteConfigBase&) = delete;
    virtual ~FirebaseRemoteConfigBase();

    /// Start-up: SetDefaults, the flush when the version changed, the printed list.
    virtual void Awake();
    /// Adds every value's current Value to ConfigDefaults, which must be empty; a key already
    /// present is an error that stops the collection.
    virtual void SetDefaults();
    /// Called when the remote-config client is ready; nothing to do without one.
    virtual void OnFirebaseInitialized() {}
    /// Asks the remote-config client for new values; the handler gets whether they were applied.
    void Fetch(FirebaseRemoteConfigUpdatedEvent i_CompletionHandler);
    /// Forgets a fetch still out: its handler will not be called.
    void CancelFetch();
    /// Writes the values of `values` (a JSON object) as Fetch does; false, writing nothing, when
    /// it is not an object or a known key has a value of the wrong kind (`error` says which).
    bool ApplyFetched(const nlohmann::json& values, std::string& error);
    /// ApplyFetched's check alone: writes nothing.
    bool CheckFetched(const nlohmann::json& values, std::string& error) const;

    /// The serialized fields: the fetch span, the flush version, each value's key and default.
    virtual void Visit(engine::FieldVisitor& v);

protected:
    /// The hook where a client applies fetched values.
    virtual void RefrectPropertiesSafe() {}

private:
    bool IsInterstitialOrRewardVideoCoolDown() const;
    void flushDeviceConfigIfNeeded();
    void PrintRemoteConfigValues();
    /// False (after an error line) when the key is already collected.
    bool AddDefault(const std::string& key, RemoteConfigValue value);
    bool ReadFetched(const nlohmann::json& values, std::string& error, bool write);

    engine::services::RemoteConfigClient* m_FetchClient = nullptr;
    uint64_t m_FetchRequest = 0;
};

}  // namespace ZantrelSDKSlim
