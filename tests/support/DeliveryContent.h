#pragma once
// A copy of the shipped content whose settings asset points the analytics delivery at a local
// AnalyticsTestServer, with its keys: what a studio does to ship with the services, for the
// runs of the app tests and the kill check.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/AnalyticsTestServer.h"

namespace test_support {

/// Copies `shipped` to `copy` and writes the keys and the services' URLs into its GameSettings.
inline void CopyContentForDelivery(const std::filesystem::path& shipped,
                                   const std::filesystem::path& copy, const AnalyticsKeys& keys,
                                   const std::string& gameAnalyticsUrl,
                                   const std::string& facebookUrl) {
    std::filesystem::copy(shipped, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = copy / "resources/GameSettings.json";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    nlohmann::ordered_json settings = nlohmann::ordered_json::parse(text.str());
    auto& fields = settings["fields"];
    fields["General"]["FacebookAppId"] = keys.appId;
    auto& analytics = fields["Analytics"];
    analytics["GameAnalyticsGameKey"] = keys.gameKey;
    analytics["GameAnalyticsSecretKey"] = keys.secretKey;
    analytics["GameAnalyticsUrl"] = gameAnalyticsUrl;
    analytics["FacebookClientToken"] = keys.clientToken;
    analytics["FacebookUrl"] = facebookUrl;
    std::ofstream(file, std::ios::trunc) << settings.dump(2);
}

/// The same, pointing at `server`.
inline void CopyContentForDelivery(const std::filesystem::path& shipped,
                                   const std::filesystem::path& copy,
                                   const AnalyticsTestServer& server) {
    CopyContentForDelivery(shipped, copy, server.Keys(), server.GameAnalyticsUrl(),
                           server.FacebookUrl());
}

/// The custom-dimension lists the shipped settings give GameAnalytics.
inline std::vector<std::vector<std::string>> ShippedDimensions(
    const std::filesystem::path& shipped) {
    std::stringstream text;
    text << std::ifstream(shipped / "resources/GameSettings.json").rdbuf();
    const auto analytics = nlohmann::json::parse(text.str())["fields"]["Analytics"];
    return {analytics["GameAnalyticsCustomDimensions01"],
            analytics["GameAnalyticsCustomDimensions02"],
            analytics["GameAnalyticsCustomDimensions03"]};
}

}  // namespace test_support
