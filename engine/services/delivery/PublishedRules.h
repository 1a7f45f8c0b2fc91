#pragma once
// The services' published limits on what an event may carry, as the delivery checks them before
// an event is queued. Each rule has one text: the warning and the events log's "cut" and
// "rejected" marks name it.
//
// GameAnalytics (Collector REST API v2):
// - a design event id is 1 to 5 parts joined by ':', each 1 to 64 characters of letters,
//   digits, space and -_.()!?; a progression id is its status and 1 to 3 such parts;
// - a custom dimension value is one of the values given at initialisation; each of those is at
//   most 32 characters, and a dimension has at most 20 of them.
// Facebook (App Events):
// - event and parameter names are 2 to 40 characters of letters, digits, '_', '-' and space,
//   not starting with '-' or space;
// - an event has at most 25 parameters, and a text value is at most 100 characters;
// - an app has at most 1,000 distinct event names.
//
// Lengths count characters (UTF-8 code points), not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::services::rules {

inline constexpr const char* kGameAnalyticsDesignId =
    "design event ids are 1 to 5 parts joined by ':', each 1 to 64 characters of letters, "
    "digits, space and -_.()!?";
inline constexpr const char* kGameAnalyticsProgressionId =
    "progression ids are 1 to 3 parts joined by ':', each 1 to 64 characters of letters, "
    "digits, space and -_.()!?";
inline constexpr const char* kGameAnalyticsDesignValue = "design values are finite numbers";
inline constexpr const char* kGameAnalyticsDimensionValue =
    "a custom dimension value must be one of the values given at initialisation";
inline constexpr const char* kGameAnalyticsDimensionLength =
    "custom dimension values are at most 32 characters";
inline constexpr const char* kGameAnalyticsDimensionCount =
    "a custom dimension has at most 20 values";
inline constexpr const char* kGameAnalyticsNotInitialised =
    "events before the client is initialised are not sent";

inline constexpr const char* kFacebookEventName =
    "event names are 2 to 40 characters of letters, digits, _, - and space, not starting with "
    "- or space";
inline constexpr const char* kFacebookParameterName =
    "parameter names are 2 to 40 characters of letters, digits, _, - and space, not starting "
    "with - or space";
inline constexpr const char* kFacebookParameterCount = "an event has at most 25 parameters";
inline constexpr const char* kFacebookValueLength = "text values are at most 100 characters";
inline constexpr const char* kFacebookDistinctNames =
    "an app has at most 1000 distinct event names";

inline constexpr std::size_t kGameAnalyticsDimensionChars = 32;
inline constexpr std::size_t kGameAnalyticsDimensionValues = 20;
inline constexpr std::size_t kFacebookParameters = 25;
inline constexpr std::size_t kFacebookValueChars = 100;
inline constexpr std::size_t kFacebookEventNames = 1000;

/// Whether `id` is 1 to `maxParts` parts joined by ':', each a GameAnalytics id part.
bool IsGameAnalyticsId(std::string_view id, int maxParts);
/// Whether `name` is a Facebook event or parameter name.
bool IsFacebookName(std::string_view name);

/// Characters (code points) of UTF-8 text: continuation bytes belong to the character before.
std::size_t CharacterCount(std::string_view text);
/// The first `count` characters of `text`, never a part of one.
std::string FirstCharacters(std::string_view text, std::size_t count);

}  // namespace engine::services::rules
