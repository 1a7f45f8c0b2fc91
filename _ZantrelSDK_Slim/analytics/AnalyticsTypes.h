#pragma once
// The analytics services the kit knows, and one typed event parameter.

#include <cstdint>
#include <string>

namespace ZantrelSDKSlim {

/// Flags held in a 32-bit int; bits 0 and 1 name no service.
enum class eAnalyticsServices : int {
    /// Only read by IsGoogleAnalyticsEnabled; nothing is sent to it.
    GoogleAnalytics = 4,
    /// The remote-config readiness that the launch event and the config-version report wait for.
    Firebase = 8,
    GameAnalytics = 16,
    Facebook = 32,
    ALL = 60,
};

constexpr eAnalyticsServices operator|(eAnalyticsServices a, eAnalyticsServices b) {
    return static_cast<eAnalyticsServices>(static_cast<int>(a) | static_cast<int>(b));
}

/// One event parameter: a key and at most one typed value (exactly one once a setter ran).
struct kv {
    std::string key;
    bool IsString = false;
    std::string valueString;
    bool IsLong = false;
    int64_t valueLong = 0;
    bool IsDouble = false;
    double valueDouble = 0;

    /// No value: every flag off, the values emptied; the key stays.
    void ClearValues() {
        IsString = IsLong = IsDouble = false;
        valueString.clear();
        valueLong = 0;
        valueDouble = 0;
    }
    void SetValueString(std::string i_String) {
        ClearValues();
        valueString = std::move(i_String);
        IsString = true;
    }
    void SetValueLong(int64_t i_Long) {
        ClearValues();
        valueLong = i_Long;
        IsLong = true;
    }
    void SetValueDouble(double i_Double) {
        ClearValues();
        valueDouble = i_Double;
        IsDouble = true;
    }
};

}  // namespace ZantrelSDKSlim
