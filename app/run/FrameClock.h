#pragma once
// FrameClock: how long each frame of a run lasts.
//
// - FixedClock: every frame is 1/fps seconds, whatever the wall clock says; headless runs use it
//   so that a seed and a script give the same run every time.
// - PacedClock: the wall clock, paced to the application's target frame rate (read before every
//   frame, since the game sets it at start-up). A frame that would begin before its deadline
//   sleeps until it, so a display whose vsync does not hold the rate (a virtual display, vsync
//   off) still gets the target rate and an idle core. A target of 0 or less does not pace (the
//   runner passes the display's rate for the application's -1). Long frames are cut to 1/15 s,
//   so a stall never turns into one huge step of the game.
// - RecordedClock: the frame lengths of a recorded session (a replay), one per frame; in a window
//   each frame also waits until its recorded length has passed, so the session plays at its
//   own speed.

#include <chrono>
#include <functional>

#include "engine/core/Time.h"

class FrameClock {
public:
    virtual ~FrameClock() = default;
    /// Waits as the clock requires and returns the length of the frame about to run.
    virtual engine::Ticks NextFrame() = 0;
    /// Forgets the time spent since the last frame (after a pause), so the next frame is short.
    virtual void Restart() {}
};

class FixedClock final : public FrameClock {
public:
    explicit FixedClock(int fps) : m_Frame(engine::TicksFromSeconds(1.0 / fps)) {}
    engine::Ticks NextFrame() override { return m_Frame; }

private:
    engine::Ticks m_Frame;
};

class RecordedClock final : public FrameClock {
public:
    /// `next` gives the next recorded length; `paced` waits each one out.
    RecordedClock(std::function<engine::Ticks()> next, bool paced)
        : m_Next(std::move(next)), m_Paced(paced) {}
    engine::Ticks NextFrame() override;
    void Restart() override { m_Started = false; }

private:
    std::function<engine::Ticks()> m_Next;
    bool m_Paced;
    std::chrono::steady_clock::time_point m_Deadline;
    bool m_Started = false;
};

class PacedClock final : public FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    /// Where the clock reads the time and how it waits: the steady clock and a real sleep, unless
    /// a test hands in its own.
    struct Source {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
        static Source Real();
    };
    /// The longest frame the game is given, however long the wall clock says it was.
    static constexpr double kLongestFrame = 1.0 / 15;

    /// `targetFps` is read before every frame.
    explicit PacedClock(std::function<int()> targetFps, Source source = Source::Real());
    engine::Ticks NextFrame() override;
    void Restart() override;

private:
    std::function<int()> m_Target;
    Source m_Source;
    Clock::time_point m_Last;
    Clock::time_point m_Deadline;
    bool m_Started = false;
};
