#pragma once
// VideoAdPlayer: downloads a promotional video given as Base64 text at VideoAdUrlBase64 and
// plays it.
//
// Rules:
// - At start one download runs on a worker thread (engine/net/FileDownload.h) and reaches the
//   component through the world's deliveries (engine/core/Deliveries.h): a window never waits
//   for it, a run on a fixed clock takes it at the end of its first frame.
// - The cached "<data folder>/VideoAd.mp4" is replaced only by a whole, checked video: the body
//   arrives beside it, is decoded from Base64 into a second file beside it, must be a whole MP4
//   file (every box inside the file, a movie and media data), and is synced and renamed over it.
// - Every failure (a network error, an HTTP error status, a time-out, an empty body, a body cut
//   short of its announced length, text that is not Base64, bytes that are not a whole MP4 file,
//   a full disk) logs one line "Failed to download base64 string: " with the reason, and leaves
//   the older "/VideoAd.mp4" as it was: neither used nor removed.
// - The outcome and, on success, the video's bytes are recorded with the hand-over; a replay
//   downloads nothing and writes the recorded video in the data folder at the recorded frame.
// - On success the player prepares "file://<data folder>/VideoAd.mp4". Each frame with
//   PlayWhenReady, a prepared video that does not play is started, after its display (the
//   first child of this object) is switched on; a finished video starts again.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Deliveries.h"
#include "engine/core/Ref.h"
#include "engine/net/FileDownload.h"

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
    void OnDestroyed() override;

    void Visit(engine::FieldVisitor& v) override;

private:
    void StartDownload();
    void Downloaded(bool onTime);
    /// Reads the download's outcome into m_Outcome.
    void TakeOutcome(bool onTime);
    void Fail(const std::string& reason);

    struct Outcome {
        bool taken = false;
        bool ok = false;
        std::string error;
    };
    /// What the download came to: taken at the hand-over, or given back by a replay.
    Outcome m_Outcome;
    std::unique_ptr<engine::FileDownload> m_Download;
    engine::Deliveries::Id m_Delivery = 0;
    bool m_DownloadDone = false;
};

}  // namespace ZantrelSDKSlim
