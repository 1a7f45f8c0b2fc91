// Writes the cross-promotion panel's videos into content/videos/ from real frames of the game:
// the bot plays a course in one theme offscreen (SDL's offscreen driver, the game's own GL
// renderer) on the game's upright screen, the panel's 16:9 band round the pair is cut out of
// every fourth frame of three seconds of play, and the frames are encoded as MPEG-4 part 2 in an
// MP4 file. Headless runs repeat frame for frame and the encoder
// is bit-exact, so the same build writes the same bytes on every run.
//
//   ./build/tools/video/make_promo_videos content/videos

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <stb/stb_image.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/Options.h"
#include "app/window/GlPresenter.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "game/flow/GameManager.h"

namespace {

constexpr int kWidth = 320, kHeight = 180, kFps = 15, kFrames = 45;
/// Game frames per video frame (the game runs at 60).
constexpr int kStep = 60 / kFps;
/// The game is drawn at twice the video's width and halved, which smooths its edges.
constexpr int kScale = 2;
/// The game's upright 9:16 screen at that width.
constexpr int kScreenWidth = kWidth * kScale, kScreenHeight = kScreenWidth * 16 / 9;
/// The band's top row: the pair stands a little below the screen's middle.
constexpr int kBandTop = kScreenHeight * 2 / 5;

struct Look {
    const char* file;
    /// The stored level the bot plays, and the theme it is shown in.
    int level;
    int theme;
    /// Seconds of the level before the video starts (the pair settled and swinging).
    double from;
};

/// One video frame, RGB at the video's size.
struct Picture {
    std::vector<unsigned char> rgb;
};

/// The band of the game's frame as it stands, halved: false when none could be taken.
bool Grab(Presenter& presenter, const std::filesystem::path& scratch, Picture& out) {
    if (!presenter.SaveScreenshot(scratch)) return false;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(scratch.c_str(), &w, &h, &n, 3);
    if (!px || w != kScreenWidth || h != kScreenHeight) {
        stbi_image_free(px);
        return false;
    }
    out.rgb.assign(size_t(kWidth) * kHeight * 3, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        sum +=
                            px[(size_t(kBandTop + y * kScale + dy) * w + size_t(x * kScale + dx)) *
                                   3 +
                               c];
                out.rgb[(size_t(y) * kWidth + x) * 3 + c] =
                    static_cast<unsigned char>(sum / (kScale * kScale));
            }
    stbi_image_free(px);
    return true;
}

/// BT.601 studio-range YUV 4:2:0 from RGB, in whole numbers.
void Paint(AVFrame* frame, const Picture& picture) {
    auto at = [&](int x, int y, int c) {
        return int(picture.rgb[(size_t(y) * kWidth + x) * 3 + c]);
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int r = at(x, y, 0), g = at(x, y, 1), b = at(x, y, 2);
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    r += at(2 * x + dx, 2 * y + dy, 0);
                    g += at(2 * x + dx, 2 * y + dy, 1);
                    b += at(2 * x + dx, 2 * y + dy, 2);
                }
            r /= 4, g /= 4, b /= 4;
            frame->data[1][y * frame->linesize[1] + x] =
                static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            frame->data[2][y * frame->linesize[2] + x] =
                static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
}

/// The frames of the bot playing `look`'s course, drawn offscreen.
bool Play(const Look& look, const std::filesystem::path& scratch, std::vector<Picture>& frames) {
    std::error_code ec;
    const std::filesystem::path data = scratch / "data";
    std::filesystem::remove_all(data, ec);
    std::filesystem::create_directories(data, ec);
    HostSettings settings;
    settings.contentDir = DW_CONTENT_DIR;
    settings.dataDir = data;
    GameHost host(settings);
    host.World().SetWaitForDeliveries(true);
    host.Input().SetScreenSize(kScreenWidth, kScreenHeight);
    // A returning player: no splash hint, the level resumed where it was left.
    host.Prefs().SetInt("GameLaunchCount", 1);
    host.Prefs().SetInt("HighScoreLevel", look.level);
    RunOptions options;
    options.windowWidth = kScreenWidth;
    options.windowHeight = kScreenHeight;
    std::string error;
    std::unique_ptr<Presenter> presenter = OpenGlPresenter(host, options, false, error);
    if (!presenter) {
        std::fprintf(stderr, "make_promo_videos: no offscreen frame: %s\n", error.c_str());
        return false;
    }
    if (!host.LoadScene("Game")) return false;
    // The first level load moves the theme on at levels that are multiples of four.
    if (auto* game = host.World().FindObjectOfType<ZantrelSDKSlim::GameManager>())
        game->ThemeIndex = look.theme - (look.level % 4 == 0 ? 1 : 0);
    AutoPlay bot(host);
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / 60);
    const int skip = static_cast<int>(look.from * 60);
    for (int i = 0; i < skip + kFrames * kStep; ++i) {
        bot.BeforeFrame();
        host.Step(frame);
        if (i >= skip && (i - skip) % kStep == 0) {
            frames.emplace_back();
            if (!Grab(*presenter, scratch / "frame.png", frames.back())) return false;
        }
    }
    return true;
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

bool Write(const std::string& path, const std::vector<Picture>& pictures) {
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
    for (int i = 0; ok && i < static_cast<int>(pictures.size()); ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        Paint(frame, pictures[size_t(i)]);
        frame->pts = i;
        ok = ok && Encode(codec, format, stream, frame);
    }
    ok = ok && Encode(codec, format, stream, nullptr) && av_write_trailer(format) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&codec);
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
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Sky Hopper in the lagoon, Forest Run in the meadow.
    const Look looks[] = {{"promo_sky.mp4", 4, 1, 4.0}, {"promo_forest.mp4", 9, 2, 4.0}};
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("make_promo_videos." + std::to_string(getpid()));
    int status = 0;
    for (const Look& look : looks) {
        const std::string path = std::string(argv[1]) + "/" + look.file;
        std::vector<Picture> pictures;
        if (!Play(look, scratch, pictures) || !Write(path, pictures)) {
            std::fprintf(stderr, "make_promo_videos: cannot write %s\n", path.c_str());
            status = 1;
            continue;
        }
        std::printf("%s\n", path.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return status;
}
