/*
 * Plays a video carried inside the component as Base64 text, and can cut that text into numbered
 * part files. OnStarted decodes the text, writes the bytes to the data folder and only then gives
 * the player its address; OnFrame starts the player once it is prepared. The cutting side runs on
 * request through CreateBase64Chunks and shares only the text and the folder with playback.
 */
#include "_ZantrelSDK_Slim/ads/VideoAdPlayerChunks.h"

#include <algorithm>
#include <fstream>

#include "engine/core/World.h"
#include "engine/net/Base64.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/UrlOpener.h"
#include "engine/video/VideoPlayer.h"

namespace {
constexpr const char* kFileName = "videoad.mp4";
}

void VideoAdPlayerChunks::OnStarted() {
    engine::Log& log = GetWorld().GetLog();
    std::string why;
    std::optional<std::string> bytes = engine::DecodeBase64(base64video, &why);
    const auto& folder = GetWorld().App().PersistentDataPath();
    if (!bytes) {
        log.Error("VideoAdPlayerChunks: invalid Base64: " + why);
        return;
    }
    // Both failures return before SetUrl, so the player is never pointed at a file that this run
    // did not write.
    if (!engine::ReplaceFileWhole(folder / kFileName, *bytes, why)) {
        log.Error("VideoAdPlayerChunks: " + why);
        return;
    }
    if (engine::VideoPlayer* player = VideoPlayer.Get()) {
        player->SetUrl("file://" + (folder / kFileName).string());
        player->Prepare();
    }
}

void VideoAdPlayerChunks::OnFrame() {
    engine::VideoPlayer* player = VideoPlayer.Get();
    // Checked anew each frame, so a prepared player that stopped for whatever reason is started
    // again on the next one.
    if (player && player->IsPrepared() && !player->IsPlaying()) player->Play();
}

void VideoAdPlayerChunks::OpenPersistentPath() {
    engine::UrlOpenerOf(GetWorld())
        .Open("file://" + GetWorld().App().PersistentDataPath().string());
}

void VideoAdPlayerChunks::CreateBase64Chunks() {
    // 600000 is a multiple of 4, so in a text without line breaks each full piece holds whole
    // Base64 groups: 600000 / 4 * 3 = 450000 bytes.
    ConvertToStringChunks(base64video, 600000);
}

void VideoAdPlayerChunks::ConvertToStringChunks(const std::string& i_Base64Video, int i_ChunkSize) {
    engine::Log& log = GetWorld().GetLog();
    log.Info("String Length: " + std::to_string(i_Base64Video.size()));
    std::string why;
    std::optional<std::string> bytes = engine::DecodeBase64(base64video, &why);
    if (!bytes) {
        log.Error("VideoAdPlayerChunks: invalid Base64: " + why);
        return;
    }
    log.Info("Bytes Length: " + std::to_string(bytes->size()));
    // Must come before the cast below: a negative size would turn into a huge size_t, and zero
    // would write empty pieces.
    if (i_ChunkSize <= 0) return;

    const std::string folder = GetWorld().App().PersistentDataPath().string();
    std::string_view rest = i_Base64Video;
    size_t chunk = static_cast<size_t>(i_ChunkSize);
    // With 1500000 characters and a size of 600000, two full pieces leave 300000; chunk then drops
    // to 300000, the third pass takes the rest, and the loop ends because 300000 exceeds the 0
    // left.
    for (int i = 0; chunk <= rest.size() && i <= 4; ++i) {
        if (rest.empty()) break;
        const size_t take = std::min(rest.size(), chunk);
        const std::string_view piece = rest.substr(0, take);
        rest.remove_prefix(take);
        const std::string path = folder + "/part_" + std::to_string(i) + ".txt";
        log.Info(path + " Length=" + std::to_string(piece.size()) +
                 " ChunkSize=" + std::to_string(take) + " Left=" + std::to_string(rest.size()));
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The rest, once shorter than a piece, becomes the next and last one.
        if (!rest.empty() && rest.size() < take) chunk = rest.size();
    }
}

void VideoAdPlayerChunks::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "VideoPlayer", VideoPlayer);
    engine::Field(v, "base64video", base64video);
}
