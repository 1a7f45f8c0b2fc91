#pragma once
// LibAv: the FFmpeg entry points the video decoder uses, opened by the first decoder. A run
// that never plays a video never loads FFmpeg (nor the hundred libraries it brings). The
// libavutil entries (av_malloc, av_freep) are found through libavformat, which links it.
// Internal to engine/video.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace engine {

// Each entry is named as FFmpeg names it.
// clang-format off
#define DW_LIBAV_ENTRIES(X) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_find_best_stream) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_unref) \
    X(av_freep) \
    X(av_malloc) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_seek_frame) \
    X(avcodec_alloc_context3) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_context) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_open_input) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(sws_freeContext) \
    X(sws_getCachedContext) \
    X(sws_scale)
// clang-format on

struct LibAv {
#define DW_LIBAV_ENTRY(name) decltype(&::name) name = nullptr;
    DW_LIBAV_ENTRIES(DW_LIBAV_ENTRY)
#undef DW_LIBAV_ENTRY
};

/// The entry points, loaded on the first call; null with `why` set (the same text on every
/// later call) when FFmpeg cannot be loaded.
const LibAv* LoadLibAv(std::string& why);

}  // namespace engine
