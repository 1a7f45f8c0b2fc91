/*
 * Checks the form of the analytics keys, endpoints and custom dimensions without contacting a
 * service. Each test that fails adds a text and the checks go on, so one run reports all the
 * problems it finds and an empty result means none. The small helpers judge single strings; the
 * main function adds the rules between members, such as two keys that must be set together.
 */
#include "_ZantrelSDK_Slim/settings/DeliverySettings.h"

#include <algorithm>
#include <cctype>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "engine/services/delivery/PublishedRules.h"

namespace {

namespace rules = engine::services::rules;

// The length must match exactly, and both letter cases pass. The characters are taken as unsigned
// char because isxdigit is undefined for negative values, which a plain char can hold.
bool IsHex(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isxdigit(c) != 0;
           });
}

// Empty text needs its own test, since all_of is true for an empty range. Signs and spaces fail as
// well.
bool IsDigits(const std::string& text) {
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

/// An http(s) base URL to which the paths are added: no spaces, no trailing '/'.
bool IsBaseUrl(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    const size_t host = url.find("://") + 3;
    return scheme && url.size() > host && url.back() != '/' &&
           std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' '; });
}

}  // namespace

std::vector<std::string> AnalyticsDeliveryProblems(const GameSettings& settings) {
    const AnalyticsEditor& a = settings.Analytics;
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back("GameSettings: " + text); };

    if (!a.GameAnalyticsGameKey.empty() && !IsHex(a.GameAnalyticsGameKey, 32))
        problem("Analytics.GameAnalyticsGameKey must be empty or 32 hexadecimal digits");
    if (!a.GameAnalyticsSecretKey.empty() && !IsHex(a.GameAnalyticsSecretKey, 40))
        problem("Analytics.GameAnalyticsSecretKey must be empty or 40 hexadecimal digits");
    // True when exactly one of the two is empty.
    if (a.GameAnalyticsGameKey.empty() != a.GameAnalyticsSecretKey.empty())
        problem(
            "Analytics.GameAnalyticsGameKey and GameAnalyticsSecretKey are set together or "
            "not at all");
    // An empty URL is accepted only while nothing is delivered to GameAnalytics; a URL that is
    // filled in must be well formed even then.
    if (!(a.GameAnalyticsUrl.empty() && !a.DeliversToGameAnalytics()) &&
        !IsBaseUrl(a.GameAnalyticsUrl))
        problem("Analytics.GameAnalyticsUrl must be an http(s) URL without a trailing '/'");

    if (!a.FacebookClientToken.empty() && !IsHex(a.FacebookClientToken, 32))
        problem("Analytics.FacebookClientToken must be empty or 32 hexadecimal digits");
    if (!a.FacebookClientToken.empty() && !IsDigits(settings.General.FacebookAppId))
        problem(
            "General.FacebookAppId must be the app's number when "
            "Analytics.FacebookClientToken is set");
    // Same rule as above, with the client token deciding whether the URL is needed.
    if (!(a.FacebookUrl.empty() && a.FacebookClientToken.empty()) && !IsBaseUrl(a.FacebookUrl))
        problem("Analytics.FacebookUrl must be an http(s) URL without a trailing '/'");

    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"GameAnalyticsCustomDimensions01", &a.GameAnalyticsCustomDimensions01},
        {"GameAnalyticsCustomDimensions02", &a.GameAnalyticsCustomDimensions02},
        {"GameAnalyticsCustomDimensions03", &a.GameAnalyticsCustomDimensions03}};
    for (const auto& [name, values] : lists) {
        if (values->size() > rules::kGameAnalyticsDimensionValues)
            problem(std::string("Analytics.") + name + " has " + std::to_string(values->size()) +
                    " values; GameAnalytics takes at most " +
                    std::to_string(rules::kGameAnalyticsDimensionValues));
        // A list that is too long still has all its values checked. The index in the message
        // counts from 0.
        for (size_t i = 0; i < values->size(); ++i)
            if ((*values)[i].empty() ||
                rules::CharacterCount((*values)[i]) > rules::kGameAnalyticsDimensionChars)
                problem(std::string("Analytics.") + name + "[" + std::to_string(i) +
                        "] must be 1 to " + std::to_string(rules::kGameAnalyticsDimensionChars) +
                        " characters");
    }
    return problems;
}
