/*
 * Keeps pending expectations in one vector and settles in HandOver which of them are due. With a
 * replay feed the recorded frame decides; otherwise the arrived callback does, first polled and
 * then, in waiting mode, blocked on.
 */
#include "engine/core/Deliveries.h"

#include <algorithm>

namespace engine {

Deliveries::Id Deliveries::Expect(Expected expected) {
    // Ids start at 1, so HandOver can begin its search from 0; appending keeps them ascending.
    m_Pending.push_back({++m_Next, std::move(expected)});
    return m_Next;
}

void Deliveries::Cancel(Id id) {
    std::erase_if(m_Pending, [id](const Entry& e) { return e.id == id; });
}

void Deliveries::HandOver(int64_t frame) {
    // Walked by id rather than by position: a hand-over may expect more (a higher id, looked at
    // in this pass) or cancel others.
    Id after = 0;
    for (;;) {
        auto it = std::find_if(m_Pending.begin(), m_Pending.end(),
                               [after](const Entry& e) { return e.id > after; });
        if (it == m_Pending.end()) return;
        after = it->id;
        // This refers into m_Pending, so the feed, arrived, collect and restore must not add or
        // cancel expectations.
        const Expected& e = it->expected;
        Record record{frame, e.kind, e.subject, true, it->id, {}};
        if (m_Replay) {
            const Record* recorded = m_Replay(it->id, e);
            // A record for frame 120 is passed over at 118 and looked up again in later frames.
            if (!recorded || recorded->frame > frame) continue;
            record.onTime = recorded->onTime;
            if (e.restore)
                e.restore(recorded->content);
            else
                e.arrived(Deadline::max());  // local work: it always ends
        } else {
            const auto now = std::chrono::steady_clock::now();
            bool arrived = e.arrived(now);
            if (!arrived && !m_WaitForDue) continue;
            if (!arrived) {
                // Adding kNoLimit to now would overflow, so a limit that doesn't fit waits until
                // Deadline::max().
                const auto room =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::max() - now);
                const bool bounded = e.waitLimit < room;
                arrived = e.arrived(bounded ? now + e.waitLimit : Deadline::max());
            }
            record.onTime = arrived;
            if (e.collect) record.content = e.collect(arrived);
        }
        // Taken out first, since handOver may change m_Pending and invalidate the iterator.
        Entry entry = std::move(*it);
        m_Pending.erase(it);
        if (m_Observer) m_Observer(record);
        entry.expected.handOver(record.onTime);
    }
}

}  // namespace engine
