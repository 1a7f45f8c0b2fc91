#pragma once
// VideoAdPlayer: downloads a promotional video given as Base64 text at VideoAdUrlBase64 and
// plays it.
//
// Rules:
// - At start one GET runs on a worker thread (engine/net/HttpGet.h); the frame loop only polls.
// - A good body is decoded and written as "<data folder>/VideoAd.mp4" (through a temporary name,
//   replacing an older file), and the player prepares "file://<data folder>/VideoAd.mp4".
// - A network error, an HTTP error status, a time-out, a cut body or text that is not Base64 logs
//   "Failed to download base64 string: " with the reason, and writes no file; an older
//   "/VideoAd.mp4" is neither used nor removed.
// - Each frame with PlayWhenReady, a prepared video that does not play is started, after its
//   display (the first child of this object) is switched on; a finished video starts again.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include "engine/net/HttpGet.h"

namespace engine {
class VideoPlayer;
}  // namespace engine

namespace ZantrelSDKSlim {

class VideoAdPlayer : public engine::Component {
    DW_COMPONENT(VideoAdPlayer, "ZantrelSDKSlim.VideoAdPlayer")

public:
    static constexpr const char* k_AdName = "VideoAd.mp4";

    engine::Ref<engine::VideoPlayer> VideoPlayer;
    bool PlayWhenReady = true;
    std::string VideoAdUrlBase64;
    std::string VideoAdUrlMP4;  // not read
    /// Time-outs and the body bound of the download (code-set; tests shorten them).
    engine::HttpGetOptions DownloadOptions{10000, 120000, 64u << 20};

    /// The download finished, successfully or not.
    bool IsDownloadDone() const { return m_DownloadDone; }

    void OnStarted() override;
    void OnFrame() override;

    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Routine Download();
    void Fail(const std::string& reason);

    std::unique_ptr<engine::HttpGet> m_Request;
    bool m_DownloadDone = false;
};

}  // namespace ZantrelSDKSlim
