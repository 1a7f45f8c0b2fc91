#pragma once
// EventDelivery: the analytics clients' calls taken to the services themselves. It is the sink
// the logged clients (AnalyticsClients.h) record into, in place of the events log, which it
// feeds in turn:
//
//   auto& delivery = services.Emplace<EventDelivery>(config, eventsLog, world);
//   services.Emplace<LoggedFacebookClient>(delivery, appIds);   // and the GameAnalytics client
//
// Rules:
// - The frame thread only stamps a call (game time, Unix second) and hands it to memory; it
//   never waits for the disk or the network.
// - A writer thread takes the waiting calls within `persistDelay`, checks each against its
//   service's published rules (PublishedRules.h), and writes what may go to the queue
//   (QueueDatabase.h) in one transaction. Only then does it hand the calls to `eventsLog`, each
//   with "cut": "<rules>" or "rejected": "<rule>" when a rule changed or stopped it; so the
//   events log lists what is safely queued. A rule broken is one warning per service, call and
//   rule. Calls of a service without a target pass through unchecked.
// - A sender thread (DeliverySender.h) sends the queue; the next launch sends what this one
//   leaves.
// - A pause and the quit wait up to `flushWait` for the calls made before them to be written;
//   the quit ends the GameAnalytics session first, and so does a resume after a long pause,
//   which starts the next one. The destructor waits the same, then stops both threads.
// - Nothing it logs or writes holds a key or the access token.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/ServiceCall.h"
#include "engine/services/delivery/DeliveryConfig.h"
#include "engine/services/delivery/DeliverySender.h"
#include "engine/services/delivery/QueueDatabase.h"

namespace engine::services {

class FacebookEvents;
class GameAnalyticsEvents;
struct CallOutcome;

class EventDelivery final : public ServiceCallSink, public WorldSystem {
public:
    /// `eventsLog` and `world` must outlive the delivery; the world's clock stamps the calls
    /// and its log takes the delivery's lines.
    EventDelivery(DeliveryConfig config, ServiceCallSink& eventsLog, World& world);
    ~EventDelivery() override;
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

    void Record(const ServiceCall& call) override;
    void ApplicationPause(bool paused) override;
    void ApplicationQuit() override;

    /// Waits up to `wait` until every call recorded so far is written; true when it is.
    bool Flush(std::chrono::milliseconds wait);
    SenderStats Stats(const std::string& service) const { return m_Sender->Stats(service); }
    /// Whether this instance is the one that sends the data folder's queue.
    bool IsSending() const { return m_Sender->IsSending(); }
    QueueDatabase& Queue() { return m_Queue; }
    const DeliveryConfig& Config() const { return m_Config; }

private:
    enum class Kind { Call, SessionEnd, SessionStart };
    struct Stamped {
        ServiceCall call;
        double gameSeconds = 0;
        int64_t unixSeconds = 0;
        Kind kind = Kind::Call;
    };
    struct Line {
        ServiceCall call;
        double gameSeconds = 0;
    };

    void Push(Stamped stamped);
    void Stamp(Stamped& stamped) const;
    void RunWriter();
    /// Checks `calls`, then writes them with what an earlier pass could not; false when the
    /// queue refused (all of it stays for the next pass).
    bool Write(std::deque<Stamped>& calls);
    void Warn(const std::string& service, const CallOutcome& outcome);

    DeliveryConfig m_Config;
    ServiceCallSink& m_EventsLog;
    World& m_World;
    Log& m_Log;
    QueueDatabase m_Queue;
    std::unique_ptr<GameAnalyticsEvents> m_GameAnalytics;
    std::unique_ptr<FacebookEvents> m_Facebook;
    std::unique_ptr<DeliverySender> m_Sender;
    std::optional<std::chrono::steady_clock::time_point> m_PausedAt;

    // The writer's own: what a refused write keeps for the next pass, and what was warned.
    std::vector<QueuedRow> m_UnwrittenRows;
    RuleState m_UnwrittenState;
    std::vector<Line> m_UnwrittenLines;
    std::set<std::string> m_Warned;
    bool m_Refusing = false;

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Written;
    std::deque<Stamped> m_Pending;
    uint64_t m_Pushed = 0;
    uint64_t m_Persisted = 0;
    uint64_t m_FlushWanted = 0;
    std::size_t m_DroppedWaiting = 0;
    bool m_Retry = false;
    bool m_Stopping = false;
    std::thread m_Writer;
};

}  // namespace engine::services
