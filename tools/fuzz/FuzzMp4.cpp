// MP4 frame times from arbitrary bytes: the input stands in for a video file (a shipped clip or a
// downloaded ad) read by a player that takes no pictures.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/video/Mp4FrameTimes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto times = engine::Mp4FrameTimes::Parse(bytes, 320, error)) {
        engine::VideoFrame frame;
        while (times->Next(frame)) {
        }
    }
    return 0;
}
