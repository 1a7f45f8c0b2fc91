// Writes the cross-promotion panel's videos into content/videos/ from synthesised frames:
// MPEG-4 part 2 video in an MP4 file, small and short, the same bytes on every run.
//
//   ./build/tools/video/make_promo_videos content/videos
//
// Each video shows a moving, colour-cycling pattern standing for a promoted game.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// `hueShift` is counted in frames of the colour cycle: 30 frames at 0.1 radian each put the second
// video about 3 radians, nearly half a turn, away from the first. `stripes` is the number of bands
// across the width.
struct Look {
    const char* file;
    int hueShift;
    int stripes;
};

// Expects planar YUV 4:2:0: plane 0 holds brightness at full size, planes 1 and 2 hold colour at
// half the width and height. Rows are stepped by `linesize`, which can be larger than the visible
// width.
void Paint(AVFrame* frame, int index, const Look& look) {
    const int w = frame->width, h = frame->height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With a width of 320 and 6 stripes, frame 0 changes band at x = 54 (54 * 6 / 320 =
            // 1). The `y * 2 / h` term adds 1 in the lower half, swapping its bands, and the
            // pattern moves 4 pixels left each frame.
            const int band = ((x + index * 4) * look.stripes / w + y * 2 / h) & 1;
            const double r = std::hypot(x - w / 2.0 - 40 * std::sin(index * 0.2), y - h / 2.0);
            const int disc = r < h / 4.0 ? 60 : 0;
            // The sum stays between 70 and 70 + 60 + 60 + 39 = 229, so the cast to a byte never
            // wraps.
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<uint8_t>(70 + band * 60 + disc + (index * 2) % 40);
        }
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] =
                static_cast<uint8_t>(128 + 60 * std::sin((index + look.hueShift) * 0.1));
            frame->data[2][y * frame->linesize[2] + x] =
                static_cast<uint8_t>(128 + 60 * std::cos((index + look.hueShift) * 0.1));
        }
}

// Sends one frame and writes out every packet that is ready; a null frame tells the encoder to
// finish and hand over what it still holds. Running out of packets is the normal end: EAGAIN means
// it wants more input, EOF that it is drained.
bool Encode(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    int rc;
    while ((rc = avcodec_receive_packet(codec, packet)) == 0) {
        // Packets are timed in codec ticks of 1/15 second, but the muxer may choose another time
        // base for the stream when the header is written.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one can
        // be filled again.
        if (av_interleaved_write_frame(format, packet) < 0) {
            av_packet_free(&packet);
            return false;
        }
    }
    av_packet_free(&packet);
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
}

bool Write(const std::string& path, const Look& look) {
    // 45 frames at 15 a second make a 3-second clip, and a group size of 15 gives a key frame at
    // least once a second.
    constexpr int kWidth = 320, kHeight = 180, kFps = 15, kFrames = 45;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    // Same bytes on every run: no creation time, no encoder version string.
    format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = kWidth;
    codec->height = kHeight;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = {1, kFps};
    codec->framerate = {kFps, 1};
    codec->gop_size = 15;
    codec->bit_rate = 120000;
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    // MP4 stores the codec's setup data in the file header rather than in the stream. The flag
    // must be set before the codec is opened to have an effect.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(codec, encoder, nullptr) == 0 &&
              avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    stream->time_base = codec->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (int i = 0; ok && i < kFrames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is painted over.
        ok = av_frame_make_writable(frame) >= 0;
        Paint(frame, i, look);
        frame->pts = i;
        ok = ok && Encode(codec, format, stream, frame);
    }
    // The flush must come before the trailer, which completes the MP4 index and so needs every
    // packet written.
    ok = ok && Encode(codec, format, stream, nullptr) && av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // Freeing the format context does not close the file, so that is done first; `pb` is still
    // null if opening never succeeded.
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const Look looks[] = {{"promo_sky.mp4", 0, 6}, {"promo_forest.mp4", 30, 3}};
    // Stops at the first failure with exit code 1, leaving videos already finished in place; a
    // wrong argument count gives 2.
    for (const Look& look : looks) {
        const std::string path = std::string(argv[1]) + "/" + look.file;
        if (!Write(path, look)) {
            std::fprintf(stderr, "make_promo_videos: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
