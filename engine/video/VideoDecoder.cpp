#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/io/FileOpener.h"
#include "engine/video/LibAv.h"

namespace engine {

struct VideoDecoder::Impl {
    Impl(const LibAv& entries, InputFile opened) : av(entries), file(std::move(opened)) {}
    const LibAv& av;
    // FFmpeg reads the file through these, never by its name: the file is the one the opener
    // checked, and no read goes past its size.
    InputFile file;
    uint64_t position = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    int stream = -1;
    double timeBase = 0;
    bool drained = false;
    int outWidth = 0;
    int outHeight = 0;

    // The worker decodes into a ring of frames ahead of the caller, and rests while the ring is
    // full; the caller takes frames from its head and wakes the worker once the ring is half
    // empty. The decoding state above is the worker's while `busy`, the caller's while `paused`.
    static constexpr size_t kAhead = 4;
    std::mutex lock;
    std::condition_variable wake;  // the worker: room in the ring, or stop
    std::condition_variable done;  // the caller: a frame in the ring, or the end
    std::array<VideoFrame, kAhead> ring;
    // The ready frames start at head and wrap: head 3 with count 2 means slots 3 and 0, and the
    // next frame goes into slot 1.
    size_t head = 0, count = 0;
    bool busy = false;
    bool ended = false;  // the stream ended or failed to decode: nothing more until a rewind
    bool paused = false;
    bool stop = false;
    std::thread worker;

    ~Impl() {
        if (worker.joinable()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                stop = true;
            }
            wake.notify_one();
            worker.join();
        }
        av.sws_freeContext(scaler);
        av.av_frame_free(&decoded);
        av.av_packet_free(&packet);
        av.avcodec_free_context(&codec);
        av.avformat_close_input(&format);
        if (io) {
            // FFmpeg may have swapped the buffer it was given for another.
            av.av_freep(&io->buffer);
            av.avio_context_free(&io);
        }
    }

    static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
        Impl& d = *static_cast<Impl*>(opaque);
        if (size <= 0) return 0;
        if (d.position >= d.file.Size()) return AVERROR_EOF;
        const size_t n = size_t(std::min<uint64_t>(uint64_t(size), d.file.Size() - d.position));
        if (!d.file.ReadInto(d.position, buffer, n)) return AVERROR(EIO);
        d.position += n;
        return int(n);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        Impl& d = *static_cast<Impl*>(opaque);
        const auto size = static_cast<int64_t>(d.file.Size());
        if (whence & AVSEEK_SIZE) return size;
        int64_t to = -1;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                to = offset;
                break;
            case SEEK_CUR:
                to = int64_t(d.position) + offset;
                break;
            case SEEK_END:
                to = size + offset;
                break;
        }
        if (to < 0) return AVERROR(EINVAL);
        d.position = uint64_t(to);
        return to;
    }

    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return stop || (!paused && !ended && count < kAhead); });
            if (stop) return;
            // This slot is outside the ready frames, so Decode can write it unlocked. A Next in
            // the meantime raises head and lowers count by one each, so the new frame still lands
            // at head + count.
            VideoFrame& slot = ring[(head + count) % kAhead];
            busy = true;
            hold.unlock();
            const bool ok = Decode(slot);
            hold.lock();
            busy = false;
            if (ok)
                ++count;
            else
                ended = true;
            // Rewind waits on this condition too, for `busy` to clear.
            done.notify_one();
        }
    }

    bool Decode(VideoFrame& frame);
};

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, int maxWidth,
                                                 std::string& error) {
    auto file = OpenFile(path, FileKind::Video, error);
    if (!file) return nullptr;
    return Open(std::move(*file), maxWidth, error);
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(InputFile file, int maxWidth, std::string& error) {
    const LibAv* entries = LoadLibAv(error);
    if (!entries) return nullptr;
    const LibAv& av = *entries;
    std::unique_ptr<VideoDecoder> self(new VideoDecoder());
    self->m_Impl = std::make_unique<Impl>(av, std::move(file));
    Impl& d = *self->m_Impl;
    constexpr int kIoBufferBytes = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av.av_malloc(kIoBufferBytes));
    if (buffer)
        d.io = av.avio_alloc_context(buffer, kIoBufferBytes, 0, &d, &Impl::ReadPacket, nullptr,
                                     &Impl::Seek);
    if (!d.io) av.av_freep(&buffer);
    d.format = d.io ? av.avformat_alloc_context() : nullptr;
    if (!d.format) {
        error = "cannot open the video file (out of memory)";
        return nullptr;
    }
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No protocol at all: the bytes come from the file above, nothing else is opened.
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", "", 0);
    // On failure FFmpeg frees the format context itself (not the custom IO).
    const int rc = av.avformat_open_input(&d.format, nullptr, nullptr, &options);
    av.av_dict_free(&options);
    if (rc < 0) {
        error = "cannot open the video file";
        return nullptr;
    }
    if (av.avformat_find_stream_info(d.format, nullptr) < 0) {
        error = "no stream information";
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    d.stream = av.av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder) {
        error = "no decodable video stream";
        return nullptr;
    }
    AVStream* stream = d.format->streams[d.stream];
    d.codec = av.avcodec_alloc_context3(decoder);
    if (!d.codec || av.avcodec_parameters_to_context(d.codec, stream->codecpar) < 0 ||
        av.avcodec_open2(d.codec, decoder, nullptr) < 0 || d.codec->width <= 0 ||
        d.codec->height <= 0) {
        error = "cannot start the video decoder";
        return nullptr;
    }
    d.timeBase = av_q2d(stream->time_base);
    d.packet = av.av_packet_alloc();
    d.decoded = av.av_frame_alloc();
    FitVideoFrame(d.codec->width, d.codec->height, maxWidth, self->m_OutWidth, self->m_OutHeight);
    if (stream->duration > 0)
        self->m_Duration = stream->duration * d.timeBase;
    else if (d.format->duration > 0)
        self->m_Duration = double(d.format->duration) / AV_TIME_BASE;
    d.outWidth = self->m_OutWidth;
    d.outHeight = self->m_OutHeight;
    d.worker = std::thread([&d] { d.Run(); });
    return self;
}

VideoDecoder::~VideoDecoder() = default;

// Asks the codec for a picture first and feeds it a packet only on EAGAIN, as it may need several
// packets for one frame. False means the end or an error; Run treats both as ended.
bool VideoDecoder::Impl::Decode(VideoFrame& frame) {
    Impl& d = *this;
    for (;;) {
        const int rc = av.avcodec_receive_frame(d.codec, d.decoded);
        if (rc == 0) break;
        if (rc != AVERROR(EAGAIN) || d.drained) return false;
        // Feed the decoder the next packet of the video stream, or the end of the stream.
        bool fed = false;
        // Packets of other streams, such as audio, are dropped here. A failed read counts as the
        // end of the stream, whatever its cause.
        while (!fed) {
            if (av.av_read_frame(d.format, d.packet) < 0) {
                av.avcodec_send_packet(d.codec, nullptr);
                d.drained = true;
                fed = true;
            } else {
                if (d.packet->stream_index == d.stream) {
                    if (av.avcodec_send_packet(d.codec, d.packet) < 0) {
                        av.av_packet_unref(d.packet);
                        return false;
                    }
                    fed = true;
                }
                av.av_packet_unref(d.packet);
            }
        }
    }
    const int64_t pts = d.decoded->best_effort_timestamp;
    // A frame without a timestamp gets time 0; otherwise 45000 units of 1/90000 give 0.5 seconds.
    frame.time = pts == AV_NOPTS_VALUE ? 0 : pts * d.timeBase;
    frame.width = outWidth;
    frame.height = outHeight;
    frame.rgba.resize(size_t(outWidth) * outHeight * 4);
    // Keeps the same scaler while size and format stay the same and replaces it when they change,
    // so the output size holds even if the stream's changes midway.
    d.scaler =
        av.sws_getCachedContext(d.scaler, d.decoded->width, d.decoded->height,
                                static_cast<AVPixelFormat>(d.decoded->format), outWidth, outHeight,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return false;
    uint8_t* planes[1] = {frame.rgba.data()};
    const int strides[1] = {outWidth * 4};
    av.sws_scale(d.scaler, d.decoded->data, d.decoded->linesize, 0, d.decoded->height, planes,
                 strides);
    av.av_frame_unref(d.decoded);
    return true;
}

bool VideoDecoder::Next(VideoFrame& frame) {
    Impl& d = *m_Impl;
    std::unique_lock<std::mutex> hold(d.lock);
    // Frames decoded before the end are still handed out after `ended` is set; false comes only
    // with an empty ring.
    d.done.wait(hold, [&d] { return d.count > 0 || d.ended; });
    if (d.count == 0) return false;
    VideoFrame& ready = d.ring[d.head];
    frame.width = ready.width;
    frame.height = ready.height;
    frame.time = ready.time;
    // The swap passes the pixels on without a copy and leaves the caller's old buffer in the slot
    // for Decode to resize and reuse.
    frame.rgba.swap(ready.rgba);
    d.head = (d.head + 1) % Impl::kAhead;
    --d.count;
    // With four slots the worker is woken at two frames or fewer, so it works in bursts. A busy
    // worker needs no wake, as it checks count again before it sleeps.
    if (!d.busy && !d.ended && d.count <= Impl::kAhead / 2) d.wake.notify_one();
    return true;
}

bool VideoDecoder::Rewind() {
    Impl& d = *m_Impl;
    std::unique_lock<std::mutex> hold(d.lock);
    // Stops the worker from starting another frame while the one in progress finishes. The lock is
    // then held through the seek, so clearing `paused` early does not let it in.
    d.paused = true;
    d.done.wait(hold, [&d] { return !d.busy; });
    d.paused = false;
    if (d.av.av_seek_frame(d.format, d.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) {
        d.wake.notify_one();
        return false;
    }
    // The codec still holds frames from the old position, and after draining it takes no packets
    // until it is flushed.
    d.av.avcodec_flush_buffers(d.codec);
    d.drained = false;
    // The frames decoded ahead belong to the old position.
    d.head = d.count = 0;
    d.ended = false;
    d.wake.notify_one();
    return true;
}

DecodedPictures::~DecodedPictures() {
    if (m_Loader.joinable()) m_Loader.join();
}

void DecodedPictures::LoadAhead() {
    if (m_Loader.joinable()) return;
    // The libraries load once per process (LoadLibAv); a decoder opened meanwhile waits for them.
    m_Loader = std::thread([] {
        std::string ignored;  // a failure is reported by the Open that needs them
        LoadLibAv(ignored);
    });
}

std::unique_ptr<VideoSource> DecodedPictures::Open(InputFile file, int maxWidth,
                                                   std::string& error) {
    return VideoDecoder::Open(std::move(file), maxWidth, error);
}

}  // namespace engine
