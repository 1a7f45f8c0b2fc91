#pragma once
// The world's clock.
//
// Time is kept in integer nanosecond ticks so that sums are exact: 60 frames of 1/60 s (16666667
// ticks each) add up to a little over 1 s, never a little under, and a wait of 1 s at 60 frames
// per second fires on the 60th frame. The float readers convert at the edge.

#include <cstdint>

namespace engine {

using Ticks = int64_t;
inline constexpr Ticks kTicksPerSecond = 1'000'000'000;

/// Longest span the ticks hold with room to add a frame: about 292 years.
inline constexpr double kMaxTickSeconds = 9.0e9;

/// Rounds up, so that n frames of FromSeconds(1.0 / n) never add up to less than a second.
/// Saturates: beyond +-kMaxTickSeconds (infinities included) it gives +-kMaxTickSeconds, and NaN
/// gives 0, so no value read from outside can overflow the conversion.
Ticks TicksFromSeconds(double seconds);
inline double SecondsFromTicks(Ticks t) {
    return static_cast<double>(t) / kTicksPerSecond;
}

class Clock {
public:
    float Time() const { return static_cast<float>(SecondsFromTicks(m_Time)); }
    float DeltaTime() const { return static_cast<float>(SecondsFromTicks(m_Delta)); }
    float UnscaledTime() const { return static_cast<float>(SecondsFromTicks(m_Unscaled)); }
    float UnscaledDeltaTime() const {
        return static_cast<float>(SecondsFromTicks(m_UnscaledDelta));
    }
    float FixedDeltaTime() const { return static_cast<float>(SecondsFromTicks(m_FixedStep)); }
    float FixedTime() const { return static_cast<float>(SecondsFromTicks(m_FixedTime)); }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale < 0 ? 0 : scale; }
    /// Frames begun so far; the first frame is frame 1.
    int64_t FrameCount() const { return m_FrameCount; }

    Ticks TimeTicks() const { return m_Time; }
    Ticks UnscaledTimeTicks() const { return m_Unscaled; }
    Ticks FixedTimeTicks() const { return m_FixedTime; }
    Ticks FixedStepTicks() const { return m_FixedStep; }
    void SetFixedStep(Ticks step) { m_FixedStep = step > 0 ? step : m_FixedStep; }

    /// Begins a frame that lasted `unscaledDelta` of real time.
    void BeginFrame(Ticks unscaledDelta);
    /// True while another fixed step is due this frame; advances the fixed clock by one step.
    bool NextFixedStep();

private:
    Ticks m_Time = 0, m_Delta = 0, m_Unscaled = 0, m_UnscaledDelta = 0;
    Ticks m_FixedTime = 0, m_FixedStep = 20'000'000;
    float m_TimeScale = 1.0f;
    int64_t m_FrameCount = 0;
};

}  // namespace engine
