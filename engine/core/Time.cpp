/*
 * Converts seconds to ticks and advances the scaled, unscaled and fixed clocks.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

Ticks TicksFromSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    seconds = std::clamp(seconds, -kMaxTickSeconds, kMaxTickSeconds);
    // The small subtraction absorbs rounding noise before the ceiling: 1/60 s is 16666666.67 and
    // gives 16666667, while 0.02 s stays 20000000.
    return static_cast<Ticks>(std::ceil(seconds * kTicksPerSecond - 1e-3));
}

void Clock::BeginFrame(Ticks unscaledDelta) {
    ++m_FrameCount;
    m_UnscaledDelta = unscaledDelta;
    m_Unscaled += unscaledDelta;
    m_Delta =
        m_TimeScale == 1.0f
            ? unscaledDelta
            : static_cast<Ticks>(std::llround(static_cast<double>(unscaledDelta) * m_TimeScale));
    m_Time += m_Delta;
}

bool Clock::NextFixedStep() {
    if (m_FixedTime + m_FixedStep > m_Time) return false;
    m_FixedTime += m_FixedStep;
    return true;
}

}  // namespace engine
