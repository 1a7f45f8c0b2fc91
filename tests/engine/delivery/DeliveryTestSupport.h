#pragma once
// A world with the logged analytics clients recording into an EventDelivery that sends to a
// local AnalyticsTestServer: the events log it feeds is kept in memory, its lines captured,
// its timing short, its Unix clock and pause clock set by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/AnalyticsClients.h"
#include "engine/services/ServiceCall.h"
#include "engine/services/delivery/EventDelivery.h"
#include "tests/support/AnalyticsTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace delivery_test {

using engine::services::DeliveryConfig;
using engine::services::EventDelivery;
using Route = test_support::AnalyticsTestServer::Route;
using Fault = test_support::AnalyticsTestServer::Fault;

inline constexpr const char* kUserId = "00112233445566778899aabbccddeeff";
inline constexpr int64_t kNow = 1'700'000'000;
inline const std::vector<std::string> kDimensions01 = {"ConfigVersion_0.1", "ConfigVersion_0.2",
                                                       "ConfigVersion_0.3"};

/// The base of a URL where nothing listens.
inline std::string RefusedBase() {
    std::string url = test_support::TestHttpServer::RefusedUrl();
    return url.substr(0, url.rfind('/'));
}

/// Both services at `server`, the timing of a test.
inline DeliveryConfig TestConfig(const test_support::AnalyticsTestServer& server,
                                 const std::filesystem::path& dataDir) {
    DeliveryConfig c;
    c.dataDir = dataDir;
    const auto& k = server.Keys();
    c.gameAnalytics = {server.GameAnalyticsUrl(), k.gameKey, k.secretKey};
    c.facebook = {server.FacebookUrl(), k.appId, k.clientToken};
    c.device = {kUserId, "linux 6.1", "Test Maker", "Test Box", "0.1"};
    c.timing.persistDelay = std::chrono::milliseconds(20);
    c.timing.firstBackoff = std::chrono::milliseconds(40);
    c.timing.largestBackoff = std::chrono::milliseconds(320);
    c.timing.senderCheck = std::chrono::milliseconds(40);
    c.http = {1000, 1000, 64 * 1024};
    c.unixSeconds = [] { return kNow; };
    return c;
}

/// A pause clock the test moves.
struct ManualMonotonic {
    std::chrono::steady_clock::time_point now{};
    void Advance(std::chrono::milliseconds by) { now += by; }
};

class DeliveryRig {
public:
    explicit DeliveryRig(DeliveryConfig config) {
        world.GetLog().AddSink(log);
        config.monotonic = [clock = &pauseClock] { return clock->now; };
        delivery = std::make_unique<EventDelivery>(std::move(config), eventsLog, world);
        facebook = std::make_unique<engine::services::LoggedFacebookClient>(*delivery);
        gameAnalytics = std::make_unique<engine::services::LoggedGameAnalyticsClient>(*delivery);
    }
    ~DeliveryRig() { Stop(); }

    /// What a launch does first: GameAnalytics gets its dimensions and starts, Facebook starts.
    void Launch(const std::vector<std::string>& dimensions01 = kDimensions01) {
        gameAnalytics->SetCustomDimensions(dimensions01, {}, {});
        gameAnalytics->Initialize();
        facebook->Init({});
    }
    /// The game's clock moves on by `seconds`.
    void Play(double seconds) { world.StepSeconds(seconds); }
    /// Waits for every call so far to be queued and in the events log.
    void Flush() { ASSERT_TRUE(delivery->Flush(std::chrono::seconds(10))); }
    /// The delivery ends as at a process end (flushed, threads stopped).
    void Stop() {
        gameAnalytics.reset();
        facebook.reset();
        delivery.reset();
    }
    std::size_t Queued(const char* service) { return delivery->Queue().Count(service); }

    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    engine::services::RecordedServiceCalls eventsLog;
    ManualMonotonic pauseClock;
    std::unique_ptr<EventDelivery> delivery;
    std::unique_ptr<engine::services::LoggedFacebookClient> facebook;
    std::unique_ptr<engine::services::LoggedGameAnalyticsClient> gameAnalytics;
};

/// The GameAnalytics events the server took, as "category event_id" texts.
inline std::vector<std::string> GameAnalyticsNames(const test_support::AnalyticsTestServer& s) {
    std::vector<std::string> out;
    for (const auto& e : s.Items(Route::GameAnalyticsEvents))
        out.push_back(e.value("category", "?") + " " + e.value("event_id", ""));
    return out;
}

/// How many design events named `name` the server took.
inline int Took(const test_support::AnalyticsTestServer& s, const std::string& name) {
    int n = 0;
    for (const auto& e : s.Items(Route::GameAnalyticsEvents))
        n += e.value("event_id", "") == name;
    return n;
}

}  // namespace delivery_test
