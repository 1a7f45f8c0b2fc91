/*
 * Derives a thread count from window area, and a core count from the calling thread's affinity
 * mask.
 */
#include "engine/render/gl/RasteriserThreads.h"

#include <sched.h>

#include <algorithm>

namespace engine {

int PickRasteriserThreads(int width, int height, int cores) {
    const long pixels = long(std::max(width, 0)) * long(std::max(height, 0));
    // Rounds up: 1080 x 1920 is 2,073,600 pixels, so 3.
    const long wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
    if (wanted <= 1) return 0;
    // On one core the inner max keeps clamp's upper bound at 1; below the lower bound is
    // undefined.
    return static_cast<int>(std::clamp(wanted, 1L, long(std::max(cores - 1, 1))));
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(CPU_COUNT(&set), 1);
}

}  // namespace engine
