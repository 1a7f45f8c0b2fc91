/*
 * Narrows a video's frame size to a width limit and scales its height in proportion.
 */
#include "engine/video/VideoSource.h"

#include <algorithm>

namespace engine {

void FitVideoFrame(int width, int height, int maxWidth, int& outWidth, int& outHeight) {
    outWidth = std::min(width, std::max(2, maxWidth));
    // 1920x1080 limited to 320 gives 1080 * 320 / 1920 = 180; the 64-bit product cannot overflow.
    outHeight = std::max(1, static_cast<int>(int64_t(height) * outWidth / width));
}

}  // namespace engine
