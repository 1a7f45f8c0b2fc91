#include "app/run/FrameClock.h"

#include <algorithm>
#include <thread>

PacedClock::Source PacedClock::Source::Real() {
    return {[] { return Clock::now(); },
            [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

PacedClock::PacedClock(std::function<int()> targetFps, Source source)
    : m_Target(std::move(targetFps)), m_Source(std::move(source)) {}

void PacedClock::Restart() {
    m_Started = false;
}

engine::Ticks PacedClock::NextFrame() {
    const int fps = m_Target ? m_Target() : -1;
    Clock::time_point now = m_Source.now();
    if (!m_Started) {
        m_Started = true;
        m_Last = m_Deadline = now;
    }
    if (fps > 0) {
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        m_Deadline += period;
        // More than a frame behind (a stall, a slow machine): pace from now instead of rushing
        // to catch up.
        if (m_Deadline + period < now) m_Deadline = now;
        if (now < m_Deadline) {
            m_Source.sleepUntil(m_Deadline);
            now = m_Source.now();
        }
    } else {
        m_Deadline = now;
    }
    double seconds = std::chrono::duration<double>(now - m_Last).count();
    m_Last = now;
    return engine::TicksFromSeconds(std::clamp(seconds, 0.0, kLongestFrame));
}

engine::Ticks RecordedClock::NextFrame() {
    const engine::Ticks frame = m_Next();
    if (!m_Paced) return frame;
    const auto now = std::chrono::steady_clock::now();
    if (!m_Started) {
        m_Started = true;
        m_Deadline = now;
    }
    m_Deadline += std::chrono::nanoseconds(frame);
    // Behind by more than a frame (a stall): the rest plays from now instead of rushing.
    if (m_Deadline + std::chrono::nanoseconds(frame) < now) m_Deadline = now;
    std::this_thread::sleep_until(m_Deadline);
    return frame;
}
