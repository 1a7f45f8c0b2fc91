#include "engine/video/VideoDecoder.h"

#include "engine/video/LibAv.h"

namespace engine {

struct VideoDecoder::Impl {
    explicit Impl(const LibAv& entries) : av(entries) {}
    const LibAv& av;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    int stream = -1;
    double timeBase = 0;
    bool drained = false;

    ~Impl() {
        av.sws_freeContext(scaler);
        av.av_frame_free(&decoded);
        av.av_packet_free(&packet);
        av.avcodec_free_context(&codec);
        av.avformat_close_input(&format);
    }
};

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, int maxWidth,
                                                 std::string& error) {
    const LibAv* entries = LoadLibAv(error);
    if (!entries) return nullptr;
    const LibAv& av = *entries;
    std::unique_ptr<VideoDecoder> self(new VideoDecoder());
    self->m_Impl = std::make_unique<Impl>(av);
    Impl& d = *self->m_Impl;
    // Local files only: the "file" protocol, whatever the path looks like.
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int rc = av.avformat_open_input(&d.format, path.c_str(), nullptr, &options);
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
    return self;
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Next(VideoFrame& frame) {
    Impl& d = *m_Impl;
    const LibAv& av = d.av;
    for (;;) {
        const int rc = av.avcodec_receive_frame(d.codec, d.decoded);
        if (rc == 0) break;
        if (rc != AVERROR(EAGAIN) || d.drained) return false;
        // Feed the decoder the next packet of the video stream, or the end of the stream.
        bool fed = false;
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
    frame.time = pts == AV_NOPTS_VALUE ? 0 : pts * d.timeBase;
    frame.width = m_OutWidth;
    frame.height = m_OutHeight;
    frame.rgba.resize(size_t(m_OutWidth) * m_OutHeight * 4);
    d.scaler = av.sws_getCachedContext(d.scaler, d.decoded->width, d.decoded->height,
                                       static_cast<AVPixelFormat>(d.decoded->format), m_OutWidth,
                                       m_OutHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                       nullptr);
    if (!d.scaler) return false;
    uint8_t* planes[1] = {frame.rgba.data()};
    const int strides[1] = {m_OutWidth * 4};
    av.sws_scale(d.scaler, d.decoded->data, d.decoded->linesize, 0, d.decoded->height, planes,
                 strides);
    av.av_frame_unref(d.decoded);
    return true;
}

bool VideoDecoder::Rewind() {
    Impl& d = *m_Impl;
    const LibAv& av = d.av;
    if (av.av_seek_frame(d.format, d.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    av.avcodec_flush_buffers(d.codec);
    d.drained = false;
    return true;
}

std::unique_ptr<VideoSource> DecodedPictures::Open(const std::string& path, int maxWidth,
                                                   std::string& error) {
    return VideoDecoder::Open(path, maxWidth, error);
}

}  // namespace engine
