/*
 * Sends queued analytics rows to GameAnalytics and Facebook from one background thread. Run first
 * has to win the folder lock through TryLead, then gives each active service one Step per round. A
 * step builds a request, posts it, lets Classify judge the answer and takes the rows out of the
 * queue unless the try failed. Failed sets the back-off, which Run reads through nextTry. The
 * mutex is not held during a request, and it is not recursive, so Classify and Failed must be
 * called without it.
 */
#include "engine/services/delivery/DeliverySender.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "engine/services/delivery/FacebookEvents.h"
#include "engine/services/delivery/GameAnalyticsEvents.h"

namespace engine::services {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLockFile = "analytics-queue.lock";

// Whole seconds print as such, the rest in milliseconds: 2000 gives "2 s", 1500 gives "1500 ms".
std::string Seconds(std::chrono::milliseconds wait) {
    const auto ms = wait.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

DeliverySender::DeliverySender(const DeliveryConfig& config, QueueDatabase& queue, Log& log)
    : m_Config(config), m_Queue(queue), m_Log(log) {
    m_GameAnalytics.stats.active = config.gameAnalytics.has_value();
    m_Facebook.stats.active = config.facebook.has_value();
    // Started last, since Run reads the active flags without the mutex.
    m_Thread = std::thread([this] { Run(); });
}

DeliverySender::~DeliverySender() {
    std::unique_lock lock(m_Mutex);
    // Set under the mutex so that Run cannot test its wait condition, miss the change and then
    // sleep through the notification.
    m_Stopping = true;
    m_WakeUp.notify_all();
    // The wait gives up the mutex, which Run needs to report its end; for the same reason it is
    // unlocked before the join.
    if (!m_Ended.wait_for(lock, m_Config.timing.flushWait, [this] { return m_RunEnded; }))
        m_Cancel = true;
    lock.unlock();
    if (m_Thread.joinable()) m_Thread.join();
    // Closing drops the flock. It comes after the join so that another instance cannot begin
    // sending while this thread still works on a batch.
    if (m_LockFd >= 0) ::close(m_LockFd);
}

void DeliverySender::Wake() {
    {
        std::lock_guard lock(m_Mutex);
        // The flag remembers a wake that arrives while Run is busy with a request; a bare
        // notification would be lost.
        m_Woken = true;
    }
    m_WakeUp.notify_all();
}

bool DeliverySender::IsSending() const {
    std::lock_guard lock(m_Mutex);
    return m_LockFd >= 0;
}

SenderStats DeliverySender::Stats(const std::string& service) const {
    std::lock_guard lock(m_Mutex);
    return service == m_GameAnalytics.name ? m_GameAnalytics.stats : m_Facebook.stats;
}

bool DeliverySender::TryLead() {
    const std::filesystem::path path = m_Config.dataDir / kLockFile;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and with it the
    // lock; O_NOFOLLOW makes the open fail on a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::lock_guard lock(m_Mutex);
        m_LockFd = fd;
        return true;
    }
    if (fd >= 0) ::close(fd);
    if (!m_ToldNotLeading) {
        m_ToldNotLeading = true;
        m_Log.Info("EventDelivery: another instance of the game sends the queue in " +
                   m_Config.dataDir.string() + "; this one adds its events to it");
    }
    return false;
}

void DeliverySender::Run() {
    bool leading = false;
    while (!m_Stopping) {
        // Another instance on the folder adds rows without waking this one: look again soon.
        std::optional<Clock::time_point> until = Clock::now() + m_Config.timing.senderCheck;
        bool worked = false;
        if (!leading && !(leading = TryLead())) {
            // Not the sender: look again whether the lock came free.
        } else {
            for (Service* s : {&m_GameAnalytics, &m_Facebook}) {
                if (m_Stopping) break;
                if (!s->stats.active) continue;
                if (Clock::now() < s->nextTry) {
                    until = std::min(*until, s->nextTry);
                    continue;
                }
                worked = Step(*s) || worked;
                if (s->stats.active && Clock::now() < s->nextTry)
                    until = std::min(*until, s->nextTry);
            }
        }
        // Something was done, so more rows may wait: go round again without sleeping. A failed try
        // counts as work too, but its nextTry makes the next round pass over the service.
        if (worked) continue;
        std::unique_lock lock(m_Mutex);
        m_WakeUp.wait_until(lock, *until, [this] { return m_Stopping || m_Woken; });
        m_Woken = false;
    }
    std::lock_guard lock(m_Mutex);
    m_RunEnded = true;
    m_Ended.notify_all();
}

bool DeliverySender::Step(Service& service) {
    if (m_Stopping) return false;
    if (&service == &m_GameAnalytics) {
        if (!service.stats.initialised) return InitGameAnalytics(service);
        return SendBatch(service, "events");
    }
    // User properties get their turn only when no event rows are left, as a true from the first
    // call skips the second.
    return SendBatch(service, "events") || SendBatch(service, "user_properties");
}

// Returns true in every case, as a try was made; what came of it is in initialised, active and
// nextTry. Until initialised is set, Step comes back here instead of sending events.
bool DeliverySender::InitGameAnalytics(Service& service) {
    std::string error;
    const HttpPostRequest request =
        GameAnalyticsEvents::InitRequest(*m_Config.gameAnalytics, m_Config.device, error);
    if (request.url.empty()) {
        Failed(service, error);
        return true;
    }
    const HttpResponse response = HttpPost(request, m_Config.http, &m_Cancel);
    if (m_Cancel) return true;
    if (Classify(service, response, "the init") != Answer::Took) return true;
    const auto answer = GameAnalyticsEvents::ParseInitAnswer(response.body);
    if (!answer.ok) {
        Failed(service, answer.error);
        return true;
    }
    std::lock_guard lock(m_Mutex);
    service.stats.initialised = true;
    if (!answer.enabled) {
        service.stats.active = false;
        m_Log.Warning(
            "EventDelivery: GameAnalytics' init answer says the game is disabled; "
            "nothing is sent to GameAnalytics in this launch, its events stay queued");
        return true;
    }
    if (answer.serverTs > 0) {
        const int64_t now = m_Config.unixSeconds
                                ? m_Config.unixSeconds()
                                : std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
        // A server at 1060 while the local clock says 1000 gives +60. Without a positive serverTs
        // the offset stays 0.
        service.clockOffset = answer.serverTs - now;
    }
    return true;
}

bool DeliverySender::SendBatch(Service& service, const char* endpoint) {
    if (m_Stopping) return false;
    const std::vector<QueueDatabase::Row> rows =
        m_Queue.Oldest(service.name, endpoint, m_Config.limits.batchSize);
    if (rows.empty()) return false;
    std::string error;
    HttpPostRequest request;
    if (&service == &m_GameAnalytics)
        request = GameAnalyticsEvents::EventsRequest(*m_Config.gameAnalytics, rows,
                                                     service.clockOffset, error);
    else if (std::string_view(endpoint) == "events")
        request = FacebookEvents::ActivitiesRequest(*m_Config.facebook, m_Config.device, rows);
    else
        request = FacebookEvents::UserPropertiesRequest(*m_Config.facebook, rows);
    if (request.url.empty()) {
        Failed(service, error);
        return true;
    }
    const HttpResponse response = HttpPost(request, m_Config.http, &m_Cancel);
    // An answer that came through despite the cancel is still handled, otherwise rows the service
    // has taken would stay queued and go again.
    if (m_Cancel && !response.ok) return true;
    const std::string what =
        "a batch of " + std::to_string(rows.size()) +
        (std::string_view(endpoint) == "events" ? " events" : " users' properties");
    const Answer answer = Classify(service, response, what);
    if (answer == Answer::Failed) return true;
    std::vector<int64_t> ids;
    // Every row of the batch goes, also one whose payload the Facebook request left out as
    // unreadable; it would otherwise come back with the next batch.
    for (const auto& row : rows)
        ids.push_back(row.id);
    // A batch that stays queued goes again later; the service may then see it twice.
    if (!m_Queue.Remove(ids))
        m_Log.Error("EventDelivery: the " + service.name +
                    " events just sent could not be taken out of the queue; they will go again");
    std::lock_guard lock(m_Mutex);
    (answer == Answer::Took ? service.stats.sent : service.stats.refused) += rows.size();
    return true;
}

DeliverySender::Answer DeliverySender::Classify(Service& service, const HttpResponse& response,
                                                const std::string& what) {
    {
        std::lock_guard lock(m_Mutex);
        ++service.stats.requests;
    }
    if (response.ok) {
        std::lock_guard lock(m_Mutex);
        if (service.stats.failures > 0)
            m_Log.Info("EventDelivery: " + service.name + " took " + what +
                       " again; the waiting events follow");
        service.stats.failures = 0;
        service.stats.backoff = std::chrono::milliseconds(0);
        service.nextTry = {};
        return Answer::Took;
    }
    const long status = response.status;
    // 400 and 404 are final; 408, 429 and 503 are tried again.
    const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
    if (!refused) {
        Failed(service, response.error);
        return Answer::Failed;
    }
    // Matches the exact text InitGameAnalytics passes. Failed is returned without any back-off, as
    // the cleared active flag already keeps Run from this service.
    if (what == "the init") {
        std::lock_guard lock(m_Mutex);
        service.stats.active = false;
        m_Log.Warning("EventDelivery: " + service.name + " refused the init (HTTP " +
                      std::to_string(status) + "); nothing is sent to " + service.name +
                      " in this launch, its events stay queued");
        return Answer::Failed;
    }
    m_Log.Warning("EventDelivery: " + service.name + " answered HTTP " + std::to_string(status) +
                  " to " + what + "; dropped them, they would be refused again");
    return Answer::Refused;
}

void DeliverySender::Failed(Service& service, const std::string& why) {
    std::lock_guard lock(m_Mutex);
    SenderStats& s = service.stats;
    // With a first wait of 5 s and a largest of 30 s, failures in a row wait 5, 10, 20, 30 and 30
    // s; a success sets backoff to 0 and the series starts over.
    s.backoff = s.backoff.count() == 0 ? m_Config.timing.firstBackoff
                                       : std::min(s.backoff * 2, m_Config.timing.largestBackoff);
    service.nextTry = Clock::now() + s.backoff;
    if (s.failures++ == 0)
        m_Log.Warning("EventDelivery: sending to " + service.name + " failed (" + why +
                      "); its events stay queued, the next try in " + Seconds(s.backoff) +
                      " and then less and less often");
}

}  // namespace engine::services
