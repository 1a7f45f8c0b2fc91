#pragma once
// The delivery's sender: a thread that takes the oldest queued events of each service, sends
// them in batches and removes them once the service took them.
//
// Rules:
// - One sender per data folder: it holds a lock on `<data dir>/analytics-queue.lock` for as long
//   as it lives (the system drops it when the process ends, however it ends). Another instance
//   on the folder only writes to the queue and looks every `senderCheck` whether the lock came
//   free; so no event is sent by two processes. The sender is woken by its own writer, and
//   looks at the queue every `senderCheck` too, for the rows the others add.
// - GameAnalytics starts with its init request; an answer with "enabled" false, or a refused
//   init (4xx), stops GameAnalytics for this launch; the events stay queued for the next.
//   server_ts sets the offset added to every event's client_ts.
// - A 2xx answer removes the batch. A 4xx (bad key, bad body) removes it too, with one warning
//   naming the service and status: it would be refused again. 408 and 429 are a busy server.
//   Network errors, time-outs, a busy server and 5xx keep the batch and wait: the first wait,
//   then twice the last one, up to the largest; the first failure of a spell is one warning and
//   the recovery one info line.
// - Only a batch in flight when the process dies may go twice: its rows are still queued.
// - Stopping starts no new request and waits up to `flushWait` for the answer to one in
//   flight (the service may have taken it already: a clean end sends nothing twice); one still
//   unanswered then is cancelled within a fraction of a second, and its batch stays queued.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/HttpPost.h"
#include "engine/services/delivery/DeliveryConfig.h"
#include "engine/services/delivery/QueueDatabase.h"

namespace engine::services {

/// What one service's sending has done so far.
struct SenderStats {
    std::size_t requests = 0;
    /// Events the service took (2xx).
    std::size_t sent = 0;
    /// Events dropped because the service refused them (4xx).
    std::size_t refused = 0;
    /// Failures in a row (network, time-out, 5xx); 0 after a success.
    int failures = 0;
    /// The wait before the next try; 0 when none is due.
    std::chrono::milliseconds backoff{0};
    /// False once the service said not to send in this launch.
    bool active = true;
    /// GameAnalytics only: the init answer came.
    bool initialised = false;
};

class DeliverySender {
public:
    DeliverySender(const DeliveryConfig& config, QueueDatabase& queue, Log& log);
    ~DeliverySender();
    DeliverySender(const DeliverySender&) = delete;
    DeliverySender& operator=(const DeliverySender&) = delete;

    /// New rows are in the queue.
    void Wake();
    /// Whether this process holds the send lock.
    bool IsSending() const;
    SenderStats Stats(const std::string& service) const;

private:
    struct Service {
        std::string name;
        SenderStats stats;
        std::chrono::steady_clock::time_point nextTry{};
        int64_t clockOffset = 0;
    };
    enum class Answer { Took, Refused, Failed };

    void Run();
    bool TryLead();
    /// One step of `service`: its init or one batch of one stream; false when it had nothing.
    bool Step(Service& service);
    bool InitGameAnalytics(Service& service);
    bool SendBatch(Service& service, const char* endpoint);
    Answer Classify(Service& service, const HttpResponse& response, const std::string& what);
    void Failed(Service& service, const std::string& why);

    const DeliveryConfig& m_Config;
    QueueDatabase& m_Queue;
    Log& m_Log;
    int m_LockFd = -1;
    bool m_ToldNotLeading = false;
    Service m_GameAnalytics{"GameAnalytics", {}, {}, 0};
    Service m_Facebook{"Facebook", {}, {}, 0};

    mutable std::mutex m_Mutex;
    std::condition_variable m_WakeUp;
    std::condition_variable m_Ended;
    bool m_Woken = false;
    bool m_RunEnded = false;
    std::atomic<bool> m_Stopping{false};
    /// Ends a request in flight.
    std::atomic<bool> m_Cancel{false};
    std::thread m_Thread;
};

}  // namespace engine::services
