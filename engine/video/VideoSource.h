#pragma once
// VideoSource: where a video player's frames come from, in presentation order.
//
// Rules:
// - Where a picture is taken (a window, headless screenshots) the platform puts VideoPictures
//   into the world's services (`world.Services().Set<VideoPictures>(&pictures)`), which decodes
//   every frame (engine/video/VideoDecoder.h). Without it a player reads only the frame times
//   from the file's boxes (engine/video/Mp4FrameTimes.h): the same frames at the same times,
//   with no pixels, so the player's state is the same in both.
// - A source that does not open is null with an error text, never an exception.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileOpener.h"

namespace engine {

struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0;            // seconds from the start
    std::vector<uint8_t> rgba;  // rows top to bottom; empty from a source without pictures
};

class VideoSource {
public:
    virtual ~VideoSource() = default;
    /// The next frame into `frame`; false at the end of the stream or on a reading error.
    virtual bool Next(VideoFrame& frame) = 0;
    /// Back to the first frame.
    virtual bool Rewind() = 0;
};

/// The platform's picture decoding, set in the world's services where pictures are taken; it must
/// outlive the world.
class VideoPictures {
public:
    virtual ~VideoPictures() = default;
    /// The source of an opened file, frames at most `maxWidth` pixels wide, or null with
    /// `error` set.
    virtual std::unique_ptr<VideoSource> Open(InputFile file, int maxWidth, std::string& error) = 0;
};

/// The frame size a source hands out for a `width` x `height` video: at most `maxWidth` wide,
/// the aspect kept.
void FitVideoFrame(int width, int height, int maxWidth, int& outWidth, int& outHeight);

}  // namespace engine
