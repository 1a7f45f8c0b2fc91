#pragma once
// GameAnalytics' side of the delivery (Collector REST API v2): the session, the calls of the
// client turned into queued events, and the requests that send them.
//
// Rules:
// - A session starts at the client's Initialize (a "user" event, a new lower-case UUID v4
//   session_id, the next session_num) and ends at quit or after a long pause (a "session_end"
//   event with its length in whole seconds of game time, which holds while paused).
// - Every event carries the default annotations: v 2, user_id, sdk_version "rest api v2",
//   os_version, manufacturer and device (at most 64 characters), platform "linux", session_id,
//   session_num, build (at most 32), and custom_01..03 once set. client_ts is added when the
//   event is sent: its Unix second corrected by the init answer's server_ts.
// - DesignEvent -> "design" (event_id, value when given); ProgressionEvent -> "progression"
//   (event_id "<status>:<progression>", attempt_num on Complete and Fail: the starts since the
//   last completion of that progression).
// - Initialize keeps the allowed custom-dimension values; SetCustomDimension01 takes a value
//   only when it is one of them. What breaks a rule is marked (PublishedRules.h).
// - Used by the delivery's writer thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/net/HttpPost.h"
#include "engine/services/ServiceCall.h"
#include "engine/services/delivery/CallOutcome.h"
#include "engine/services/delivery/DeliveryConfig.h"

namespace engine::services {

class GameAnalyticsEvents {
public:
    static constexpr const char* kService = "GameAnalytics";

    GameAnalyticsEvents(const DeliveryDevice& device, QueueDatabase& queue);

    /// One call of the client, at `unixSeconds` and `gameSeconds` (the game's unscaled clock).
    void Take(const ServiceCall& call, int64_t unixSeconds, double gameSeconds, CallOutcome& out);
    /// Ends the session with its "session_end"; nothing when none runs.
    void EndSession(int64_t unixSeconds, double gameSeconds, CallOutcome& out);
    /// A new session after a long pause, with the dimensions of the last one.
    void StartSession(int64_t unixSeconds, double gameSeconds, CallOutcome& out);

    /// The state changed since the last TakeState.
    RuleState TakeState();

    // The requests ----------------------------------------------------------------------------

    /// POST {url}/v2/{game key}/init, signed; `body` as sent.
    static HttpPostRequest InitRequest(const GameAnalyticsTarget& target,
                                       const DeliveryDevice& device, std::string& error);
    /// POST {url}/v2/{game key}/events: the rows as a JSON array, each with its client_ts, the
    /// body gzip-compressed and signed.
    static HttpPostRequest EventsRequest(const GameAnalyticsTarget& target,
                                         const std::vector<QueueDatabase::Row>& rows,
                                         int64_t clockOffset, std::string& error);
    struct InitAnswer {
        bool ok = false;
        bool enabled = false;
        int64_t serverTs = 0;
        std::string error;
    };
    static InitAnswer ParseInitAnswer(const std::string& body);

private:
    void Queue(nlohmann::ordered_json event, int64_t unixSeconds, CallOutcome& out);
    void Begin(int64_t unixSeconds, double gameSeconds, CallOutcome& out);

    const DeliveryDevice& m_Device;
    QueueDatabase& m_Queue;
    bool m_Running = false;
    std::string m_SessionId;
    int64_t m_SessionNum = 0;
    double m_SessionStart = 0;
    std::array<std::vector<std::string>, 3> m_Allowed;
    std::array<std::string, 3> m_Dimension;
    std::map<std::string, int64_t> m_Attempts;
    RuleState m_Changed;
};

}  // namespace engine::services
