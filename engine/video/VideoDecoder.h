#pragma once
// VideoDecoder: reads the video stream of a file with FFmpeg's libraries and hands out its
// frames in order, each converted to RGBA at most `maxWidth` pixels wide (the aspect kept).
// The decoder reads a file the opener opened (engine/io/FileOpener.h, FileKind::Video) through
// its own reads, never by name, so FFmpeg opens nothing else; a file that does not open or holds
// no decodable video is an error text, never an exception.
//
// Decoding runs on the decoder's own worker thread, a few frames ahead: Next() hands over the
// next frame decoded (waiting for it only when none is ready yet), so the frame loop does not pay
// for decoding. The frames and their order are those of decoding in place; the decoder is used
// from one thread at a time.

#include <memory>
#include <string>
#include <thread>

#include "engine/video/VideoSource.h"

namespace engine {

class VideoDecoder final : public VideoSource {
public:
    /// The opened file, or null with `error` set.
    static std::unique_ptr<VideoDecoder> Open(InputFile file, int maxWidth, std::string& error);
    /// The same for a file named by its path.
    static std::unique_ptr<VideoDecoder> Open(const std::string& path, int maxWidth,
                                              std::string& error);
    ~VideoDecoder() override;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// The next frame into `frame` (its pixel buffer is reused for a later frame); false at the
    /// end of the stream or on a decoding error, and from then on until Rewind().
    bool Next(VideoFrame& frame) override;
    /// Back to the first frame.
    bool Rewind() override;
    double Duration() const { return m_Duration; }
    int Width() const { return m_OutWidth; }
    int Height() const { return m_OutHeight; }

private:
    VideoDecoder() = default;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    double m_Duration = 0;
    int m_OutWidth = 0;
    int m_OutHeight = 0;
};

/// Decoded pictures, for runs that take them.
///
/// The first Open loads FFmpeg's libraries (tens of milliseconds). LoadAhead() loads them on a
/// thread of its own instead, so that a window does not pay for them in the frame that first
/// shows a video; Open then waits only for what is not loaded yet. Destruction waits for that
/// thread.
class DecodedPictures final : public VideoPictures {
public:
    DecodedPictures() = default;
    ~DecodedPictures() override;
    DecodedPictures(const DecodedPictures&) = delete;
    DecodedPictures& operator=(const DecodedPictures&) = delete;

    /// Starts loading the decoder's libraries off the calling thread; once only.
    void LoadAhead();
    std::unique_ptr<VideoSource> Open(InputFile file, int maxWidth, std::string& error) override;

private:
    std::thread m_Loader;
};

}  // namespace engine
