#pragma once
// Deliveries: the one door through which work done outside the frame reaches the game: scenes
// read on a worker thread, remote-config answers, downloads. Whoever starts such work says what
// it waits for; the world hands the result over at one point of its frame. What passes the door,
// and at which frame, is the whole of a run's outside input besides the clock and the player.
//
//   auto* job = m_Download.get();
//   m_Delivery = world.Deliveries().Expect({"download", url,
//       [job](Deliveries::Deadline until) { return job->WaitUntil(until); },
//       job->TimeLimit(),
//       [self](bool onTime) { if (auto* me = self.Get()) me->Downloaded(onTime); }});
//   ...
//   world.Deliveries().Cancel(m_Delivery);  // before the owner goes
//
// Rules:
// - The world hands over once a frame, after a pending scene switch and before a background
//   scene may activate (World.h, step 9), on the main thread, oldest expectation first. A
//   hand-over that expects more (a ready signal that starts a fetch) has that looked at in the
//   same pass.
// - Free-running (a window): what has arrived by then is handed over, the rest waits for a later
//   frame. Nothing blocks the frame.
// - Waiting (SetWaitForDue(true), every run on a fixed clock): everything expected before the
//   hand-over point is due in that frame. The frame blocks until it arrives, each for at most its
//   own wall-clock `waitLimit`; what has not arrived by then is handed over all the same, with
//   `onTime` false, and its owner treats it as failed and stops the work. So the frame of every
//   hand-over follows from the frame its work began, never from thread timing, and a headless
//   run repeats.
// - `arrived` is asked on the main thread; it blocks until the work is done or the deadline
//   passes (a deadline already past only tests) and answers whether it is done. It must be safe
//   against the worker.
// - Cancel drops an expectation: its hand-over never runs. Cancelling twice, or after the
//   hand-over, does nothing.
// - The observer hears of every hand-over as it is made (id, frame, kind, subject, on time, and
//   what `collect` said arrived): the record a replay is built from. Ids count expectations
//   from 1 in the order they were made, so a run that repeats makes the same ids.
// - Replaying (SetReplay): each expectation is handed over at the frame its record gives, with
//   the record's `onTime`, and never when the record has none (it was still pending or was
//   cancelled when the session ended). `restore` gets the recorded content instead of the work
//   and `collect`; work without `restore` (a scene read from the content folder) is local and is
//   waited for at that frame. Owners ask Replaying() before starting outside work: a replay
//   starts no transfer.
// - Main thread only, apart from what `arrived` looks at.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Deliveries {
public:
    using Id = uint64_t;
    using Deadline = std::chrono::steady_clock::time_point;

    /// A limit for local work that always ends (a file read): the wait is not cut short.
    static constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

    struct Expected {
        /// What kind of outside input this is ("scene", "remote-config", "download").
        std::string kind;
        /// Which: a scene's name, a URL.
        std::string subject;
        /// Blocks until the work is done or `until` passed; true once it is done.
        std::function<bool(Deadline until)> arrived;
        /// The longest a waiting frame blocks for it, wall-clock.
        std::chrono::milliseconds waitLimit{0};
        /// Runs on the main thread at the hand-over; `onTime` is false when a waiting frame gave
        /// up on it.
        std::function<void(bool onTime)> handOver;
        /// Takes what arrived, at the hand-over and before `handOver`, and says it as bytes a
        /// replay can give back (a fetched document, a download's outcome and file). Unset for
        /// work whose result is local. Not called in a replay.
        std::function<std::string(bool onTime)> collect;
        /// In a replay, instead of the work and `collect`: takes back what `collect` said.
        std::function<void(std::string_view content)> restore;
    };

    struct Record {
        int64_t frame = 0;
        std::string kind;
        std::string subject;
        bool onTime = true;
        Id id = 0;
        /// What `collect` said; empty without one.
        std::string content;
    };

    /// A replay's record of the expectation `id` (whose kind and subject are given, so that a
    /// replay can tell when it no longer matches), or null when it was never handed over.
    using ReplayFeed = std::function<const Record*(Id id, const Expected& expected)>;

    Deliveries() = default;
    Deliveries(const Deliveries&) = delete;
    Deliveries& operator=(const Deliveries&) = delete;

    /// Registers work in progress; the id cancels it.
    Id Expect(Expected expected);
    void Cancel(Id id);
    /// Expectations not handed over yet.
    size_t Pending() const { return m_Pending.size(); }
    /// Drops every expectation (the world going).
    void Clear() { m_Pending.clear(); }

    void SetWaitForDue(bool wait) { m_WaitForDue = wait; }
    bool WaitsForDue() const { return m_WaitForDue; }
    /// Hears of every hand-over, before it runs.
    void SetObserver(std::function<void(const Record&)> observer) {
        m_Observer = std::move(observer);
    }
    /// Hands over as the feed's records say instead of as work arrives (see the rules).
    void SetReplay(ReplayFeed feed) { m_Replay = std::move(feed); }
    bool Replaying() const { return static_cast<bool>(m_Replay); }

    /// The frame's hand-over point (the world calls it once a frame).
    void HandOver(int64_t frame);

private:
    struct Entry {
        Id id;
        Expected expected;
    };

    std::vector<Entry> m_Pending;  // in ascending id order
    Id m_Next = 0;
    bool m_WaitForDue = false;
    std::function<void(const Record&)> m_Observer;
    ReplayFeed m_Replay;
};

}  // namespace engine
