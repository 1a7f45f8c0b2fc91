#pragma once
// How many threads a software rasteriser (Mesa's llvmpipe, which reads LP_NUM_THREADS when its
// first context is made) draws a window with, when the user has not said.
//
// - llvmpipe's own default is one thread per core. Each frame then wakes every one of them for a
//   few hundred microseconds of work, and the waking and waiting cost more CPU than the drawing
//   (a 540 x 960 window at 60 fps took 91 % of a core on 15 cores, 37 % on two threads).
// - One thread fills about kPixelsPerThread pixels of this game in a quarter of a 60 fps frame.
//   A window up to that size is drawn on the frame's own thread (0 rasteriser threads: nothing to
//   wake, and the frame still has three quarters of its time to spare); a larger one gets a
//   thread per kPixelsPerThread, at most one fewer than the cores, so the game's thread keeps one.
// - The choice is made once, for the size the window opens at: llvmpipe cannot change it later.

namespace engine {

inline constexpr long kPixelsPerThread = 1'000'000;

/// Rasteriser threads for a window `width` x `height` pixels on `cores` cores.
int PickRasteriserThreads(int width, int height, int cores);

/// The cores this process may run on.
int UsableCores();

}  // namespace engine
