#include "engine/video/VideoDecoder.h"

#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace engine {

struct VideoDecoder::Impl {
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

    // The worker: `ahead` holds the frame after the last one handed out once `pending` is false.
    // Everything above is the worker's while `pending` is true, the caller's otherwise.
    std::mutex lock;
    std::condition_variable wake;  // the worker: a frame is wanted, or stop
    std::condition_variable done;  // the caller: the frame ahead is ready
    bool wanted = false;
    bool pending = false;
    bool stop = false;
    VideoFrame ahead;
    bool aheadOk = false;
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
        sws_freeContext(scaler);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return stop || wanted; });
            if (stop) return;
            wanted = false;
            hold.unlock();
            const bool ok = Decode(ahead);
            hold.lock();
            aheadOk = ok;
            pending = false;
            done.notify_one();
        }
    }

    /// Sets the worker on the next frame. The caller holds `lock`, nothing is pending.
    void Want() {
        pending = wanted = true;
        wake.notify_one();
    }

    void WaitIdle(std::unique_lock<std::mutex>& hold) {
        done.wait(hold, [this] { return !pending; });
    }

    bool Decode(VideoFrame& frame);
};

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, int maxWidth,
                                                 std::string& error) {
    std::unique_ptr<VideoDecoder> self(new VideoDecoder());
    self->m_Impl = std::make_unique<Impl>();
    Impl& d = *self->m_Impl;
    // Local files only: the "file" protocol, whatever the path looks like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int rc = avformat_open_input(&d.format, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = "cannot open the video file";
        return nullptr;
    }
    if (avformat_find_stream_info(d.format, nullptr) < 0) {
        error = "no stream information";
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder) {
        error = "no decodable video stream";
        return nullptr;
    }
    AVStream* stream = d.format->streams[d.stream];
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0 || d.codec->width <= 0 ||
        d.codec->height <= 0) {
        error = "cannot start the video decoder";
        return nullptr;
    }
    d.timeBase = av_q2d(stream->time_base);
    d.packet = av_packet_alloc();
    d.decoded = av_frame_alloc();
    self->m_OutWidth = std::min(d.codec->width, std::max(2, maxWidth));
    self->m_OutHeight =
        std::max(1, static_cast<int>(int64_t(d.codec->height) * self->m_OutWidth / d.codec->width));
    if (stream->duration > 0)
        self->m_Duration = stream->duration * d.timeBase;
    else if (d.format->duration > 0)
        self->m_Duration = double(d.format->duration) / AV_TIME_BASE;
    d.outWidth = self->m_OutWidth;
    d.outHeight = self->m_OutHeight;
    d.worker = std::thread([&d] { d.Run(); });
    std::lock_guard<std::mutex> hold(d.lock);
    d.Want();
    return self;
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Impl::Decode(VideoFrame& frame) {
    Impl& d = *this;
    for (;;) {
        const int rc = avcodec_receive_frame(d.codec, d.decoded);
        if (rc == 0) break;
        if (rc != AVERROR(EAGAIN) || d.drained) return false;
        // Feed the decoder the next packet of the video stream, or the end of the stream.
        bool fed = false;
        while (!fed) {
            if (av_read_frame(d.format, d.packet) < 0) {
                avcodec_send_packet(d.codec, nullptr);
                d.drained = true;
                fed = true;
            } else {
                if (d.packet->stream_index == d.stream) {
                    if (avcodec_send_packet(d.codec, d.packet) < 0) {
                        av_packet_unref(d.packet);
                        return false;
                    }
                    fed = true;
                }
                av_packet_unref(d.packet);
            }
        }
    }
    const int64_t pts = d.decoded->best_effort_timestamp;
    frame.time = pts == AV_NOPTS_VALUE ? 0 : pts * d.timeBase;
    frame.width = outWidth;
    frame.height = outHeight;
    frame.rgba.resize(size_t(outWidth) * outHeight * 4);
    d.scaler =
        sws_getCachedContext(d.scaler, d.decoded->width, d.decoded->height,
                             static_cast<AVPixelFormat>(d.decoded->format), outWidth, outHeight,
                             AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return false;
    uint8_t* planes[1] = {frame.rgba.data()};
    const int strides[1] = {outWidth * 4};
    sws_scale(d.scaler, d.decoded->data, d.decoded->linesize, 0, d.decoded->height, planes,
              strides);
    av_frame_unref(d.decoded);
    return true;
}

bool VideoDecoder::Next(VideoFrame& frame) {
    Impl& d = *m_Impl;
    std::unique_lock<std::mutex> hold(d.lock);
    d.WaitIdle(hold);
    if (!d.aheadOk) return false;
    frame.width = d.ahead.width;
    frame.height = d.ahead.height;
    frame.time = d.ahead.time;
    frame.rgba.swap(d.ahead.rgba);
    d.Want();
    return true;
}

bool VideoDecoder::Rewind() {
    Impl& d = *m_Impl;
    std::unique_lock<std::mutex> hold(d.lock);
    // The frame decoded ahead belongs to the old position: it is dropped.
    d.WaitIdle(hold);
    if (av_seek_frame(d.format, d.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(d.codec);
    d.drained = false;
    d.Want();
    return true;
}

}  // namespace engine
