#include "engine/video/Mp4FrameTimes.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "engine/io/FileOpener.h"

namespace engine {

namespace {

using ReadAt = Mp4FrameTimes::ReadAt;

constexpr uint64_t kMaxMovieBytes = uint64_t(64) << 20;
constexpr uint64_t kMaxFrames = 1'000'000;
constexpr size_t kLongHeader = 16;

struct Box {
    std::string_view type;
    std::string_view body;
};

/// Big-endian fields of a box's body, in order; a read past its end fails and stays failed.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_Bytes(bytes) {}
    bool Ok() const { return m_Ok; }
    uint64_t Left() const { return m_Bytes.size() - m_At; }
    void Skip(uint64_t n) { Take(n); }
    uint32_t U8() { return uint32_t(Number(1)); }
    uint32_t U16() { return uint32_t(Number(2)); }
    uint32_t U32() { return uint32_t(Number(4)); }
    uint64_t U64() { return Number(8); }
    std::string_view Bytes(uint64_t n) {
        const char* at = Take(n);
        return at ? std::string_view(at, n) : std::string_view();
    }

private:
    const char* Take(uint64_t n) {
        if (!m_Ok || n > Left()) {
            m_Ok = false;
            return nullptr;
        }
        const char* at = m_Bytes.data() + m_At;
        m_At += n;
        return at;
    }
    uint64_t Number(int bytes) {
        const char* at = Take(bytes);
        uint64_t value = 0;
        for (int i = 0; at && i < bytes; ++i)
            value = value << 8 | uint8_t(at[i]);
        return value;
    }

    std::string_view m_Bytes;
    size_t m_At = 0;
    bool m_Ok = true;
};

/// The header at the start of `head` of a box with `room` bytes left in its parent: its type,
/// header size and whole size, or false when it does not fit there.
bool ReadHeader(std::string_view head, uint64_t room, std::string_view& type, uint64_t& headerSize,
                uint64_t& size) {
    Cursor c(head);
    size = c.U32();
    type = c.Bytes(4);
    headerSize = 8;
    if (size == 1) {
        size = c.U64();
        headerSize = kLongHeader;
    } else if (size == 0) {
        size = room;  // to the end of the parent
    }
    return c.Ok() && headerSize <= room && size >= headerSize && size <= room;
}

bool Children(std::string_view parent, std::vector<Box>& out, std::string& error) {
    out.clear();
    uint64_t at = 0;
    while (at < parent.size()) {
        std::string_view type;
        uint64_t headerSize = 0, size = 0;
        const std::string_view rest = parent.substr(at);
        if (!ReadHeader(rest, rest.size(), type, headerSize, size)) {
            error = "a box runs past its parent";
            return false;
        }
        out.push_back({type, rest.substr(headerSize, size - headerSize)});
        at += size;
    }
    return true;
}

const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.type == type) return &b;
    return nullptr;
}

/// The children of the box `type` among `boxes`, or nothing (with `error` set when the box is
/// there but broken).
std::optional<std::vector<Box>> ChildrenOf(const std::vector<Box>& boxes, std::string_view type,
                                           std::string& error) {
    const Box* box = Find(boxes, type);
    if (!box) return std::nullopt;
    std::vector<Box> children;
    if (!Children(box->body, children, error)) return std::nullopt;
    return children;
}

/// A full box's fields after its version and flags; `version` set.
Cursor FullBox(const Box& box, uint32_t& version) {
    Cursor c(box.body);
    version = c.U8();
    c.Skip(3);
    return c;
}

/// A table box's entries (of `entryBytes`, or `longEntryBytes` in version 1), after its version
/// and count; failed when the count claims more entries than the box holds.
Cursor Table(const Box& box, uint64_t entryBytes, uint64_t longEntryBytes, uint32_t& version,
             uint64_t& count) {
    Cursor c = FullBox(box, version);
    count = c.U32();
    if (count > c.Left() / (version == 1 ? longEntryBytes : entryBytes))
        c.Skip(c.Left() + 1);  // fails the cursor
    return c;
}

/// The timescale of a movie or media header, 0 when it has none.
uint32_t Timescale(const Box& header) {
    uint32_t version = 0;
    Cursor c = FullBox(header, version);
    c.Skip(version == 1 ? 16 : 8);  // creation and modification times
    const uint32_t timescale = c.U32();
    return c.Ok() ? timescale : 0;
}

/// `value` in `from` units as `to` units, or false when it does not fit.
bool Rescale(uint64_t value, uint32_t from, uint32_t to, int64_t& out) {
    if (from == 0) return false;
    if (to != 0 && value > uint64_t(std::numeric_limits<int64_t>::max()) / to) return false;
    out = int64_t(value * to / from);
    return true;
}

struct Track {
    uint32_t timescale = 0;
    std::vector<int64_t> times;  // presentation times in the track's timescale
    int width = 0;
    int height = 0;
};

bool ReadSampleSize(const std::vector<Box>& stbl, const Box* tkhd, Track& track) {
    if (const Box* stsd = Find(stbl, "stsd")) {
        uint32_t version = 0;
        Cursor c = FullBox(*stsd, version);
        if (c.U32() > 0) {
            c.Skip(8 + 6 + 2 + 16);  // entry header, reserved, data reference, predefined
            const int width = int(c.U16()), height = int(c.U16());
            if (c.Ok() && width > 0 && height > 0) {
                track.width = width;
                track.height = height;
                return true;
            }
        }
    }
    if (!tkhd) return false;
    uint32_t version = 0;
    Cursor c = FullBox(*tkhd, version);
    c.Skip(version == 1 ? 32 : 20);  // times, track id, duration
    c.Skip(52);                      // layer, group, volume, matrix
    const int width = int(c.U32() >> 16), height = int(c.U32() >> 16);
    if (!c.Ok() || width <= 0 || height <= 0) return false;
    track.width = width;
    track.height = height;
    return true;
}

bool ReadSampleTimes(const std::vector<Box>& stbl, std::vector<int64_t>& times,
                     std::string& error) {
    const Box* stts = Find(stbl, "stts");
    if (!stts) {
        error = "the video track has no sample times";
        return false;
    }
    uint32_t version = 0;
    uint64_t entries = 0;
    Cursor c = Table(*stts, 8, 8, version, entries);
    if (!c.Ok()) {
        error = "the sample time table runs past its box";
        return false;
    }
    int64_t dts = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t count = c.U32();
        const int64_t delta = c.U32();
        if (times.size() + count > kMaxFrames) {
            error = "the video track claims too many frames";
            return false;
        }
        for (uint64_t k = 0; k < count; ++k, dts += delta)
            times.push_back(dts);
    }
    if (const Box* ctts = Find(stbl, "ctts")) {
        uint64_t runs = 0;
        Cursor o = Table(*ctts, 8, 8, version, runs);
        if (!o.Ok()) {
            error = "the composition offset table runs past its box";
            return false;
        }
        size_t sample = 0;
        for (uint64_t i = 0; i < runs && sample < times.size(); ++i) {
            const uint64_t count = o.U32();
            const int64_t offset = int32_t(o.U32());
            for (uint64_t k = 0; k < count && sample < times.size(); ++k)
                times[sample++] += offset;
        }
    }
    return true;
}

/// Applies the edit list: leading empty edits delay the track, the first edit with media picks
/// the part of the track shown.
bool ApplyEdits(const std::vector<Box>& trak, uint32_t movieTimescale, Track& track,
                std::string& error) {
    const std::optional<std::vector<Box>> edts = ChildrenOf(trak, "edts", error);
    if (!error.empty()) return false;
    const Box* elst = edts ? Find(*edts, "elst") : nullptr;
    if (!elst) return true;
    uint32_t version = 0;
    uint64_t entries = 0;
    Cursor c = Table(*elst, 12, 20, version, entries);
    if (!c.Ok()) {
        error = "the edit list runs past its box";
        return false;
    }
    int64_t delay = 0, start = 0, end = std::numeric_limits<int64_t>::max();
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t duration = version == 1 ? c.U64() : c.U32();
        const int64_t mediaTime = version == 1 ? int64_t(c.U64()) : int32_t(c.U32());
        c.Skip(4);  // rate
        int64_t length = 0;
        if (!Rescale(duration, movieTimescale, track.timescale, length) || mediaTime < -1) {
            error = "the edit list is out of range";
            return false;
        }
        if (mediaTime == -1) {
            if (length > std::numeric_limits<int64_t>::max() / 2 - delay) {
                error = "the edit list is out of range";
                return false;
            }
            delay += length;
            continue;
        }
        start = mediaTime;
        if (length > 0 && length <= std::numeric_limits<int64_t>::max() - start)
            end = start + length;
        break;
    }
    std::vector<int64_t> shown;
    for (int64_t t : track.times)
        if (t >= start && t < end) shown.push_back(t - start + delay);
    track.times.swap(shown);
    return true;
}

/// The track in `trak` when it is a video track; false with `error` set when it is broken,
/// false with `error` empty when it is another kind of track.
bool ReadVideoTrack(std::string_view trakBody, uint32_t movieTimescale, Track& track,
                    std::string& error) {
    std::vector<Box> trak;
    if (!Children(trakBody, trak, error)) return false;
    const std::optional<std::vector<Box>> mdia = ChildrenOf(trak, "mdia", error);
    if (!mdia) return false;
    const Box* hdlr = Find(*mdia, "hdlr");
    if (!hdlr) return false;
    uint32_t version = 0;
    Cursor h = FullBox(*hdlr, version);
    h.Skip(4);
    if (h.Bytes(4) != "vide") return false;
    const Box* mdhd = Find(*mdia, "mdhd");
    track.timescale = mdhd ? Timescale(*mdhd) : 0;
    if (track.timescale == 0) {
        error = "the video track has no timescale";
        return false;
    }
    std::optional<std::vector<Box>> stbl;
    if (const std::optional<std::vector<Box>> minf = ChildrenOf(*mdia, "minf", error))
        stbl = ChildrenOf(*minf, "stbl", error);
    if (!stbl) {
        if (error.empty()) error = "the video track has no sample table";
        return false;
    }
    if (!ReadSampleSize(*stbl, Find(trak, "tkhd"), track)) {
        error = "the video track has no frame size";
        return false;
    }
    if (!ReadSampleTimes(*stbl, track.times, error)) return false;
    if (!ApplyEdits(trak, movieTimescale, track, error)) return false;
    std::sort(track.times.begin(), track.times.end());
    return true;
}

/// The first video track of the movie box's body.
bool ReadMovie(std::string_view moov, Track& track, std::string& error) {
    std::vector<Box> boxes;
    if (!Children(moov, boxes, error)) return false;
    const Box* mvhd = Find(boxes, "mvhd");
    const uint32_t movieTimescale = mvhd ? Timescale(*mvhd) : 0;
    for (const Box& b : boxes) {
        if (b.type != "trak") continue;
        track = Track();
        if (ReadVideoTrack(b.body, movieTimescale, track, error)) return true;
        if (!error.empty()) return false;
    }
    error = "no decodable video stream";
    return false;
}

/// The movie box's body of a file of `fileSize` bytes, walking the top-level boxes.
/// Calls `visit(type, at, headerSize, size)` for the file's top-level boxes in order until it
/// answers false; false with `error` set when a box does not fit in the file.
template <class Visit>
bool ForEachTopLevelBox(uint64_t fileSize, const ReadAt& read, std::string& error,
                        const Visit& visit) {
    std::string head;
    for (uint64_t at = 0; at < fileSize;) {
        const uint64_t room = fileSize - at;
        std::string_view type;
        uint64_t headerSize = 0, size = 0;
        if (!read(at, size_t(std::min<uint64_t>(kLongHeader, room)), head) ||
            !ReadHeader(head, room, type, headerSize, size)) {
            error = "not an MP4 file, or cut short: a box runs past the end of the file";
            return false;
        }
        if (!visit(type, at, headerSize, size)) return true;
        at += size;
    }
    return true;
}

bool ReadMovieBox(uint64_t fileSize, const ReadAt& read, std::string& moov, std::string& error) {
    if (fileSize == 0) {
        error = "the file is empty";
        return false;
    }
    bool found = false;
    const bool walked = ForEachTopLevelBox(
        fileSize, read, error,
        [&](std::string_view type, uint64_t at, uint64_t headerSize, uint64_t size) {
            if (type != "moov") return true;
            found = true;
            if (size - headerSize > kMaxMovieBytes)
                error = "the movie box is too large";
            else if (!read(at + headerSize, size_t(size - headerSize), moov))
                error = "cannot read the movie box";
            return false;
        });
    if (!walked) return false;
    if (!found) error = "not an MP4 file: no movie box";
    return found && error.empty();
}

/// Opens the file at `path` and calls `use(size, read)` with a reader of it; false with `error`
/// set when it cannot be opened.
ReadAt ReaderOf(const InputFile& file) {
    return [&file](uint64_t offset, size_t n, std::string& out) {
        return file.ReadAt(offset, n, out);
    };
}

template <class Use>
auto WithFile(const std::string& path, std::string& error, const Use& use)
    -> decltype(use(uint64_t{}, ReadAt{})) {
    auto file = OpenFile(path, FileKind::Video, error);
    if (!file) return {};
    return use(file->Size(), ReaderOf(*file));
}

/// The frame times in seconds and the frame size of the file's first video track.
bool ReadFrameTimes(uint64_t fileSize, const ReadAt& read, int maxWidth, std::vector<double>& times,
                    int& width, int& height, std::string& error) {
    std::string moov;
    if (!ReadMovieBox(fileSize, read, moov, error)) return false;
    Track track;
    if (!ReadMovie(moov, track, error)) return false;
    if (track.times.empty()) {
        error = "the video track has no frames";
        return false;
    }
    // The decoder's arithmetic: a time is its count of units times one unit.
    const double unit = 1.0 / double(track.timescale);
    for (int64_t t : track.times)
        times.push_back(double(t) * unit);
    FitVideoFrame(track.width, track.height, maxWidth, width, height);
    return true;
}

}  // namespace

std::unique_ptr<Mp4FrameTimes> Mp4FrameTimes::Read(uint64_t fileSize, const ReadAt& read,
                                                   int maxWidth, std::string& error) {
    std::unique_ptr<Mp4FrameTimes> self(new Mp4FrameTimes());
    // The readers below take an empty error text as "no error yet".
    std::string why;
    if (!ReadFrameTimes(fileSize, read, maxWidth, self->m_Times, self->m_Width, self->m_Height,
                        why)) {
        error = why;
        return nullptr;
    }
    return self;
}

std::unique_ptr<Mp4FrameTimes> Mp4FrameTimes::Open(const InputFile& file, int maxWidth,
                                                   std::string& error) {
    return Read(file.Size(), ReaderOf(file), maxWidth, error);
}

bool Mp4FrameTimes::CheckWholeFile(const std::string& path, std::string& error) {
    return WithFile(path, error, [&](uint64_t size, const ReadAt& read) {
        bool movie = false, media = false;
        if (!ForEachTopLevelBox(size, read, error,
                                [&](std::string_view type, uint64_t, uint64_t, uint64_t) {
                                    movie = movie || type == "moov";
                                    media = media || type == "mdat";
                                    return true;
                                }))
            return false;
        if (size > 0 && (!movie || !media)) {
            error = std::string("not an MP4 file: no ") + (movie ? "media data" : "movie") + " box";
            return false;
        }
        return Read(size, read, 1 << 16, error) != nullptr;
    });
}

std::unique_ptr<Mp4FrameTimes> Mp4FrameTimes::Open(const std::string& path, int maxWidth,
                                                   std::string& error) {
    return WithFile(path, error, [&](uint64_t size, const ReadAt& read) {
        return Read(size, read, maxWidth, error);
    });
}

std::unique_ptr<Mp4FrameTimes> Mp4FrameTimes::Parse(std::string_view file, int maxWidth,
                                                    std::string& error) {
    return Read(
        file.size(),
        [file](uint64_t offset, size_t n, std::string& out) {
            if (offset > file.size() || n > file.size() - offset) return false;
            out.assign(file.substr(offset, n));
            return true;
        },
        maxWidth, error);
}

bool Mp4FrameTimes::Next(VideoFrame& frame) {
    if (m_Next >= m_Times.size()) return false;
    frame.time = m_Times[m_Next++];
    frame.width = m_Width;
    frame.height = m_Height;
    frame.rgba.clear();
    return true;
}

bool Mp4FrameTimes::Rewind() {
    m_Next = 0;
    return true;
}

}  // namespace engine
