#pragma once
// The kit's way to the running world's preference store (the PrefStore service).
//
// Every call looks the store up again, so a value always comes from the store that is
// registered now. Without a world or a store, reads give their default and writes are skipped
// with an error line: progress must never be thought saved when it was not.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class PrefStore;
}

namespace ZantrelSDKSlim::Prefs {

/// The registered store, or nullptr.
engine::PrefStore* Store();

std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
bool HasKey(std::string_view key);

void SetInt(std::string_view key, std::int32_t value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
/// Adds in the store itself, so that two instances counting at once lose no count.
void AddInt(std::string_view key, std::int32_t delta);
void DeleteKey(std::string_view key);
void DeleteAll();

}  // namespace ZantrelSDKSlim::Prefs
