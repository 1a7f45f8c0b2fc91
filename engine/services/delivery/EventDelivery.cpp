/*
 * Takes analytics calls from the frame thread to the disk queue and wakes the sender. Record and
 * the pause and quit callbacks push stamped entries onto m_Pending; RunWriter takes them all at
 * once and lets Write check them, append the rows and then feed the events log. Flush ties the two
 * threads together through counters: m_Pushed counts the entries handed in, m_Persisted how far
 * they are written. The mutex guards m_Pending and these counters, while the m_Unwritten members
 * belong to the writer thread and carry a refused write over to the next pass.
 */
#include "engine/services/delivery/EventDelivery.h"

#include "engine/core/Time.h"
#include "engine/services/delivery/CallOutcome.h"
#include "engine/services/delivery/FacebookEvents.h"
#include "engine/services/delivery/GameAnalyticsEvents.h"

namespace engine::services {

namespace {

std::string Joined(const std::vector<std::string>& rules) {
    std::string out;
    for (const std::string& r : rules)
        out += (out.empty() ? "" : "; ") + r;
    return out;
}

// Names are appended, while a progression's attempts are replaced: 2 merged with a later 3 gives
// 3, not 5. So `from` must be the newer state.
void Merge(RuleState& into, RuleState from) {
    for (std::string& name : from.newFacebookEventNames)
        into.newFacebookEventNames.push_back(std::move(name));
    for (auto& [progression, attempts] : from.progressionAttempts)
        into.progressionAttempts[progression] = attempts;
}

}  // namespace

EventDelivery::EventDelivery(DeliveryConfig config, ServiceCallSink& eventsLog, World& world)
    : m_Config(std::move(config)),
      m_EventsLog(eventsLog),
      m_World(world),
      m_Log(world.GetLog()),
      m_Queue(m_Config.dataDir, m_Log) {
    std::string where;
    if (m_Config.gameAnalytics) {
        m_GameAnalytics = std::make_unique<GameAnalyticsEvents>(m_Config.device, m_Queue);
        where = "GameAnalytics (" + m_Config.gameAnalytics->url + ")";
    }
    if (m_Config.facebook) {
        m_Facebook = std::make_unique<FacebookEvents>(m_Config.device, m_Queue);
        where += (where.empty() ? "" : " and ") + ("Facebook (" + m_Config.facebook->url + ")");
    }
    m_Log.Info("EventDelivery: events go to " + (where.empty() ? "no service" : where) +
               " through the queue " + m_Queue.Path().string());
    // The sender keeps a reference to the configuration, so it gets the member and not the
    // parameter, which was moved from. It must exist before the writer starts, because the writer
    // wakes it.
    m_Sender = std::make_unique<DeliverySender>(m_Config, m_Queue, m_Log);
    m_Writer = std::thread([this] { RunWriter(); });
    m_World.AddSystem(this);
}

EventDelivery::~EventDelivery() {
    // Leaves the world first, so that no pause or quit callback pushes entries during the
    // teardown.
    m_World.RemoveSystem(this);
    Flush(m_Config.timing.flushWait);
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Writer.joinable()) m_Writer.join();
    // Goes only after the writer is joined, since the writer calls Wake on it, and before the
    // queue it reads from is destroyed.
    m_Sender.reset();
}

void EventDelivery::Stamp(Stamped& s) const {
    s.gameSeconds = SecondsFromTicks(m_World.GetTime().UnscaledTimeTicks());
    s.unixSeconds = m_Config.unixSeconds ? m_Config.unixSeconds()
                                         : std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count();
}

void EventDelivery::Record(const ServiceCall& call) {
    Stamped s{call, 0, 0, Kind::Call};
    Stamp(s);
    Push(std::move(s));
}

void EventDelivery::Push(Stamped stamped) {
    bool wake = false;
    {
        std::lock_guard lock(m_Mutex);
        // A queue that refuses writes for long must not take the memory with it.
        if (m_Pending.size() >= 2 * m_Config.limits.maxQueued) {
            // With maxQueued 1000 the 2001st waiting entry pushes out the oldest. The lost one
            // still counts in m_Pushed, so a Flush does not wait for it in vain; the writer
            // reports the number.
            m_Pending.pop_front();
            ++m_DroppedWaiting;
        }
        m_Pending.push_back(std::move(stamped));
        ++m_Pushed;
        // One notification per filling is enough: the writer empties the whole deque and tests it
        // again before it sleeps.
        wake = m_Pending.size() == 1;
    }
    if (wake) m_Wake.notify_all();
}

void EventDelivery::ApplicationPause(bool paused) {
    const auto now = m_Config.monotonic ? m_Config.monotonic() : std::chrono::steady_clock::now();
    if (paused) {
        m_PausedAt = now;
        Flush(m_Config.timing.flushWait);
        return;
    }
    if (!m_PausedAt) return;
    const bool longPause = now - *m_PausedAt >= m_Config.timing.longPause;
    m_PausedAt.reset();
    if (!longPause) return;
    // The end goes in before the start, and both carry the time of the resume. Write goes by the
    // kind and logs no line for these entries, so the call name can be empty.
    for (Kind kind : {Kind::SessionEnd, Kind::SessionStart}) {
        Stamped s{{GameAnalyticsEvents::kService, "", {}}, 0, 0, kind};
        Stamp(s);
        Push(std::move(s));
    }
}

void EventDelivery::ApplicationQuit() {
    Stamped s{{GameAnalyticsEvents::kService, "", {}}, 0, 0, Kind::SessionEnd};
    Stamp(s);
    Push(std::move(s));
    Flush(m_Config.timing.flushWait);
}

bool EventDelivery::Flush(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_Mutex);
    // With 12 pushed and 9 persisted it waits for 12; a 13th entry pushed meanwhile does not
    // prolong the wait. The writer thread must not call this, as it would wait for itself.
    const uint64_t target = m_Pushed;
    m_FlushWanted = std::max(m_FlushWanted, target);
    m_Wake.notify_all();
    return m_Written.wait_for(lock, wait, [&] { return m_Persisted >= target; });
}

void EventDelivery::RunWriter() {
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [&] { return m_Stopping || m_Retry || !m_Pending.empty(); });
        if (m_Stopping && m_Pending.empty() && !m_Retry) break;
        // A moment for more calls to come, so that one transaction writes them all; a flush or
        // the stop does not wait.
        m_Wake.wait_for(lock, m_Config.timing.persistDelay,
                        [&] { return m_Stopping || m_FlushWanted > m_Persisted; });
        std::deque<Stamped> calls = std::exchange(m_Pending, {});
        // Read under the same lock as the exchange, so it covers exactly the entries taken up to
        // here. Pushes during the write raise m_Pushed but stay in m_Pending for the next pass.
        const uint64_t upTo = m_Pushed;
        const std::size_t dropped = std::exchange(m_DroppedWaiting, 0);
        // A stop that comes during the write is not in this copy; a refused write then gets one
        // more pass instead of being given up.
        const bool stopping = m_Stopping;
        lock.unlock();
        if (dropped > 0)
            m_Log.Warning("EventDelivery: " + std::to_string(dropped) +
                          " events could not wait any longer for the queue; dropped the oldest");
        const bool written = Write(calls);
        if (written) m_Sender->Wake();
        lock.lock();
        m_Retry = !written && !stopping;
        // Covers earlier refused entries too, as Write puts them into the same append: refused at
        // 5 and written at 8 gives 8.
        if (written) m_Persisted = upTo;
        m_Written.notify_all();
        if (!written && stopping) {
            m_Log.Error("EventDelivery: " + std::to_string(m_UnwrittenLines.size()) +
                        " events could not be written to the queue before the end; they are "
                        "lost");
            break;
        }
    }
}

bool EventDelivery::Write(std::deque<Stamped>& calls) {
    for (Stamped& s : calls) {
        CallOutcome out;
        const std::string& service = s.call.service;
        // False also when the service has no target; such a call only becomes a line for the
        // events log.
        const bool isGameAnalytics = service == GameAnalyticsEvents::kService && m_GameAnalytics;
        const bool isFacebook = service == FacebookEvents::kService && m_Facebook;
        if (s.kind == Kind::SessionEnd) {
            if (m_GameAnalytics) m_GameAnalytics->EndSession(s.unixSeconds, s.gameSeconds, out);
        } else if (s.kind == Kind::SessionStart) {
            if (m_GameAnalytics) m_GameAnalytics->StartSession(s.unixSeconds, s.gameSeconds, out);
        } else if (isGameAnalytics) {
            m_GameAnalytics->Take(s.call, s.unixSeconds, s.gameSeconds, out);
        } else if (isFacebook) {
            m_Facebook->Take(s.call, s.unixSeconds, out);
        }
        Warn(service, out);
        for (QueuedRow& row : out.rows)
            m_UnwrittenRows.push_back(std::move(row));
        if (s.kind != Kind::Call) continue;
        if (!out.cut.empty()) s.call.fields["cut"] = Joined(out.cut);
        if (!out.rejected.empty()) s.call.fields["rejected"] = out.rejected;
        m_UnwrittenLines.push_back({std::move(s.call), s.gameSeconds});
    }
    // TakeState empties the handler's own record of changes, so they are merged here and kept
    // until an append succeeds.
    if (m_GameAnalytics) Merge(m_UnwrittenState, m_GameAnalytics->TakeState());
    if (m_Facebook) Merge(m_UnwrittenState, m_Facebook->TakeState());

    if (!m_UnwrittenRows.empty() || !m_UnwrittenState.newFacebookEventNames.empty() ||
        !m_UnwrittenState.progressionAttempts.empty()) {
        const QueueDatabase::Appended appended =
            m_Queue.Append(m_UnwrittenRows, m_UnwrittenState, m_Config.limits.maxQueued);
        if (!appended.ok) {
            if (!std::exchange(m_Refusing, true))
                m_Log.Error("EventDelivery: the queue " + m_Queue.Path().string() +
                            " refused the events (" + appended.error +
                            "); they wait in memory and the write is tried again");
            // What waits is bounded like the queue: the oldest go first.
            const std::size_t limit = 2 * m_Config.limits.maxQueued;
            // With a limit of 2000 and 2300 rows, the first 300 go.
            if (m_UnwrittenRows.size() > limit)
                m_UnwrittenRows.erase(m_UnwrittenRows.begin(),
                                      m_UnwrittenRows.end() - static_cast<long>(limit));
            if (m_UnwrittenLines.size() > limit)
                m_UnwrittenLines.erase(m_UnwrittenLines.begin(),
                                       m_UnwrittenLines.end() - static_cast<long>(limit));
            return false;
        }
        if (std::exchange(m_Refusing, false))
            m_Log.Info("EventDelivery: the queue takes events again");
        for (const auto& [service, count] : appended.dropped)
            m_Log.Warning("EventDelivery: the queue holds more than " +
                          std::to_string(m_Config.limits.maxQueued) + " " + service +
                          " events; dropped the " + std::to_string(count) + " oldest");
    }
    m_UnwrittenRows.clear();
    m_UnwrittenState = {};
    // Reached only after the append went through or when there was nothing to append. Lines of
    // earlier refused passes come first, so the log keeps the order of the calls.
    for (const Line& line : m_UnwrittenLines)
        m_EventsLog.RecordAt(line.call, line.gameSeconds);
    m_UnwrittenLines.clear();
    return true;
}

void EventDelivery::Warn(const std::string& service, const CallOutcome& out) {
    auto warn = [&](const std::string& rule, const char* consequence) {
        if (!m_Warned.insert(service + "\n" + out.subject + "\n" + rule).second) return;
        // Escaping keeps control characters in an event name from breaking up the log line.
        m_Log.Warning("EventDelivery: " + service + " " + EscapeControlCharacters(out.subject) +
                      " breaks the rule \"" + rule + "\"; " + consequence);
    };
    const std::string notSent = "it is not sent to " + service;
    if (!out.rejected.empty()) warn(out.rejected, notSent.c_str());
    for (const std::string& rule : out.cut)
        warn(rule, "it is sent cut to fit");
}

}  // namespace engine::services
