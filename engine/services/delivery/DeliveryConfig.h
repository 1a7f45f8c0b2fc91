#pragma once
// What the analytics delivery needs to know: where each service is and its keys, what the events
// say about the device, how big the queue and its batches get, and its timing. The application
// fills it from the settings asset; tests shorten the timing and give their own clocks.
//
// A service is delivered to only when its target is set: a build without keys sends nothing.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/net/HttpGet.h"

namespace engine::services {

/// GameAnalytics' Collector REST API v2.
struct GameAnalyticsTarget {
    /// The API's base, "https://api.gameanalytics.com" for the live service.
    std::string url;
    std::string gameKey;
    /// Signs every body; never logged, never written anywhere by the delivery.
    std::string secretKey;
};

/// Facebook's App Events API on the Graph API.
struct FacebookTarget {
    /// The Graph API's base with its version, such as "https://graph.facebook.com/v21.0".
    std::string url;
    std::string appId;
    /// With the app id it makes the access token; never logged, never written anywhere.
    std::string clientToken;
};

/// What every GameAnalytics event says about the install, the device and the build.
struct DeliveryDevice {
    /// Stable per install: GameAnalytics' user_id and Facebook's anon_id.
    std::string userId;
    /// "linux X.Y".
    std::string osVersion = "linux 0.0";
    std::string manufacturer = "Unknown";
    std::string device = "Unknown";
    std::string build = "0";
};

struct DeliveryTiming {
    /// Calls wait this long in memory so that one transaction writes several; with the write
    /// itself it bounds what a killed process loses (well under half a second).
    std::chrono::milliseconds persistDelay{100};
    /// How long a pause or a quit waits for the calls made before it to be written.
    std::chrono::milliseconds flushWait{2000};
    /// After a network failure, a 5xx or a time-out: the first wait, doubled on every further
    /// failure up to the largest.
    std::chrono::milliseconds firstBackoff{1000};
    std::chrono::milliseconds largestBackoff{300000};
    /// How often an instance that does not send looks whether the sending one has gone, and
    /// the sending one looks for the events other instances queued.
    std::chrono::milliseconds senderCheck{1000};
    /// A pause at least this long ends the GameAnalytics session; the resume starts a new one.
    std::chrono::milliseconds longPause{20000};
};

struct DeliveryLimits {
    /// Events in one request.
    std::size_t batchSize = 50;
    /// Events kept per service, on disk and waiting in memory; beyond it the oldest go.
    std::size_t maxQueued = 10000;
};

struct DeliveryConfig {
    /// The queue lives in `<dataDir>/analytics-queue.sqlite`.
    std::filesystem::path dataDir;
    std::optional<GameAnalyticsTarget> gameAnalytics;
    std::optional<FacebookTarget> facebook;
    DeliveryDevice device;
    DeliveryTiming timing;
    DeliveryLimits limits;
    /// Time-outs of every request.
    HttpGetOptions http = {5000, 15000, 64 * 1024};
    /// Unix seconds now, the time an event is stamped with; the system clock when unset.
    std::function<int64_t()> unixSeconds;
    /// A monotonic clock for the length of a pause; steady_clock when unset.
    std::function<std::chrono::steady_clock::time_point()> monotonic;
};

}  // namespace engine::services
