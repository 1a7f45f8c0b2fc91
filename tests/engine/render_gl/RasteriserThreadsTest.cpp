#include "engine/render/gl/RasteriserThreads.h"

#include <gtest/gtest.h>

namespace {

// A phone-sized window is drawn on the frame's own thread; larger ones get a thread per million
// pixels, and never every core.
TEST(RasteriserThreads, FollowTheWindowsPixelsAndLeaveTheGameACore) {
    struct Case {
        int width, height, cores, threads;
    };
    const Case kCases[] = {
        {540, 960, 15, 0},    // the game's window: one thread's work, done on the frame's thread
        {1000, 1000, 15, 0},  // exactly one thread's pixels
        {1000, 1001, 15, 2},  // past them: two threads, since one would also have to do the frame
        {1080, 1920, 15, 3},  // 2.07 M pixels
        {1080, 1920, 2, 1},   // two cores: one stays the game's
        {1080, 1920, 1, 1},   // one core: no fewer than one when the work wants more
        {3840, 2160, 4, 3},  {0, 0, 8, 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(engine::PickRasteriserThreads(c.width, c.height, c.cores), c.threads)
            << c.width << " x " << c.height << " on " << c.cores << " cores";
}

}  // namespace
