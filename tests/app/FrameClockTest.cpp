// The paced clock on a clock of the test's own: each frame sleeps until its deadline, a slow
// frame is given its length and the pace catches up without rushing, a stall is cut to 1/15 s,
// no target means no pacing, the target is read before every frame, and a restart forgets the
// time spent paused. Lengths are in nanosecond ticks: the period of 60 fps is 16 666 666 ns.

#include "app/run/FrameClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using std::chrono::nanoseconds;
using Clock = PacedClock::Clock;

constexpr engine::Ticks kFrame60 = 16'666'666;
constexpr engine::Ticks kFrame30 = 33'333'333;
constexpr engine::Ticks kLongest = 66'666'667;  // 1/15 s
constexpr engine::Ticks kWork = 5'000'000;

/// A clock that moves only when the test works or the paced clock sleeps.
class FakeTime {
public:
    PacedClock::Source Source() {
        return {[this] { return m_Now; },
                [this](Clock::time_point until) {
                    slept.push_back((until - m_Now).count());
                    if (until > m_Now) m_Now = until;
                }};
    }
    void Pass(engine::Ticks ns) { m_Now += nanoseconds(ns); }
    std::vector<engine::Ticks> TakeSleeps() { return std::exchange(slept, {}); }

    std::vector<engine::Ticks> slept;

private:
    Clock::time_point m_Now{};
};

class PacedClockTest : public ::testing::Test {
protected:
    /// Frame lengths of `n` frames that each work `work` ns before asking for the next.
    std::vector<engine::Ticks> Frames(int n, engine::Ticks work) {
        std::vector<engine::Ticks> lengths;
        for (int i = 0; i < n; ++i) {
            time.Pass(work);
            lengths.push_back(clock.NextFrame());
        }
        return lengths;
    }

    int target = 60;
    FakeTime time;
    PacedClock clock{[this] { return target; }, time.Source()};
};

TEST_F(PacedClockTest, EachFrameSleepsUntilItsDeadline) {
    EXPECT_EQ(clock.NextFrame(), kFrame60);
    EXPECT_EQ(time.TakeSleeps(), (std::vector<engine::Ticks>{kFrame60}));
    EXPECT_EQ(Frames(3, kWork), (std::vector<engine::Ticks>(3, kFrame60)));
    EXPECT_EQ(time.TakeSleeps(), (std::vector<engine::Ticks>(3, kFrame60 - kWork)));
}

TEST_F(PacedClockTest, ASlowFrameIsGivenItsLengthAndThePaceCatchesUpWithoutRushing) {
    clock.NextFrame();
    time.TakeSleeps();
    // 30 ms of work: no sleep, the frame is 30 ms long; the next deadline is still the one after.
    EXPECT_EQ(Frames(1, 30'000'000), (std::vector<engine::Ticks>{30'000'000}));
    EXPECT_EQ(Frames(1, kWork), (std::vector<engine::Ticks>{kWork}));
    EXPECT_TRUE(time.TakeSleeps().empty());
    // Back on the pace: the fourth frame ends at the fourth deadline (66 666 664 ns), after a
    // sleep of what is left of it.
    EXPECT_EQ(Frames(1, kWork), (std::vector<engine::Ticks>{14'999'998}));
    EXPECT_EQ(time.TakeSleeps(), (std::vector<engine::Ticks>{9'999'998}));
    EXPECT_EQ(Frames(2, kWork), (std::vector<engine::Ticks>(2, kFrame60)));
}

TEST_F(PacedClockTest, AStallIsCutTo1Over15SecondAndPacingStartsAfreshAfterIt) {
    clock.NextFrame();
    time.TakeSleeps();
    EXPECT_EQ(Frames(1, 500'000'000), (std::vector<engine::Ticks>{kLongest}));
    EXPECT_TRUE(time.TakeSleeps().empty());
    // Paced from the end of the stall, not from the deadlines it missed.
    EXPECT_EQ(Frames(3, kWork), (std::vector<engine::Ticks>(3, kFrame60)));
    EXPECT_EQ(time.TakeSleeps(), (std::vector<engine::Ticks>(3, kFrame60 - kWork)));
}

TEST_F(PacedClockTest, NoTargetMeansNoPacingButTheCutStillHolds) {
    target = 0;
    EXPECT_EQ(clock.NextFrame(), 0) << "unpaced, the clock starts at its first frame";
    for (int none : {0, -1}) {
        target = none;
        EXPECT_EQ(Frames(2, kWork), (std::vector<engine::Ticks>(2, kWork)));
        EXPECT_EQ(Frames(1, 200'000'000), (std::vector<engine::Ticks>{kLongest}));
    }
    EXPECT_TRUE(time.TakeSleeps().empty());
}

TEST_F(PacedClockTest, TheTargetIsReadBeforeEveryFrame) {
    Frames(2, kWork);
    target = 30;
    EXPECT_EQ(Frames(3, kWork), (std::vector<engine::Ticks>(3, kFrame30)));
    target = 60;
    EXPECT_EQ(Frames(2, kWork), (std::vector<engine::Ticks>(2, kFrame60)));
}

TEST_F(PacedClockTest, ARestartForgetsTheTimeSpentPaused) {
    Frames(2, kWork);
    clock.Restart();
    time.Pass(2'000'000'000);  // two seconds paused
    EXPECT_EQ(clock.NextFrame(), kFrame60);
    EXPECT_EQ(Frames(2, kWork), (std::vector<engine::Ticks>(2, kFrame60)));
}

}  // namespace
