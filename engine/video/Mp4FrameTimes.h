#pragma once
// Mp4FrameTimes: the frames of an MP4 file's first video track as times only, read from the
// file's boxes without decoding a picture (runs that take no picture; engine/video/VideoSource.h).
//
// Rules:
// - The times are those the decoder hands out: each sample's decoding time (stts) plus its
//   composition offset (ctts), in the track's timescale (mdhd), shifted by the edit list (leading
//   empty edits, then the first edit's media start; samples outside that edit are dropped), in
//   presentation order. The frame size comes from the sample description, else the track header.
// - Only the top-level box headers and the movie box are read, the movie box up to 64 MB. No
//   size in the file is trusted: every box must fit in the file and in its parent, every table in
//   its box, and a track claims at most a million frames. Anything else is an error text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/video/VideoSource.h"

namespace engine {

class InputFile;

class Mp4FrameTimes final : public VideoSource {
public:
    /// The file's frame times, or null with `error` set.
    static std::unique_ptr<Mp4FrameTimes> Open(const InputFile& file, int maxWidth,
                                               std::string& error);
    /// The same for a file named by its path (opened as FileKind::Video).
    static std::unique_ptr<Mp4FrameTimes> Open(const std::string& path, int maxWidth,
                                               std::string& error);
    /// The same from a whole file's bytes.
    static std::unique_ptr<Mp4FrameTimes> Parse(std::string_view file, int maxWidth,
                                                std::string& error);
    /// Whether the file is a whole MP4 file: its top-level boxes fill it exactly, it has a movie
    /// box and a media data box, and its frame times read. A file cut short fails wherever the
    /// cut falls. False with `error` set.
    static bool CheckWholeFile(const std::string& path, std::string& error);

    bool Next(VideoFrame& frame) override;
    bool Rewind() override;

    const std::vector<double>& Times() const { return m_Times; }
    /// Reads `n` bytes at `offset` of the file into `out`; false when they are not all there.
    using ReadAt = std::function<bool(uint64_t offset, size_t n, std::string& out)>;
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    Mp4FrameTimes() = default;
    static std::unique_ptr<Mp4FrameTimes> Read(uint64_t fileSize, const ReadAt& read, int maxWidth,
                                               std::string& error);
    std::vector<double> m_Times;
    size_t m_Next = 0;
    int m_Width = 0;
    int m_Height = 0;
};

}  // namespace engine
