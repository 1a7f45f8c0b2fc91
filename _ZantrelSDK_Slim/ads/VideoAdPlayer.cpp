/*
 * Runs a download routine from start-up that fetches Base64 text, decodes it, stores the video
 * file and hands its address to the video player. The routine and the frame callback meet only in
 * the player: the routine prepares it, and OnFrame starts it once it reports that it is prepared.
 * Failures are logged and still end with the done flag set.
 */
#include "_ZantrelSDK_Slim/ads/VideoAdPlayer.h"

#include "_ZantrelSDK_Slim/ads/VideoFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/Base64.h"
#include "engine/net/HttpGet.h"
#include "engine/video/VideoPlayer.h"

namespace ZantrelSDKSlim {

void VideoAdPlayer::OnStarted() {
    StartRoutine(Download());
}

// Only logs; the caller must still release the request and set m_DownloadDone.
void VideoAdPlayer::Fail(const std::string& reason) {
    GetWorld().GetLog().Error("Failed to download base64 string: " + reason);
}

engine::Routine VideoAdPlayer::Download() {
    if (VideoAdUrlBase64.empty()) {
        Fail("no address set");
        m_DownloadDone = true;
        co_return;
    }
    m_Request = std::make_unique<engine::HttpGet>(VideoAdUrlBase64, DownloadOptions);
    // A plain pointer in the wait: GCC 12 destroys owning captures of a co_await temporary twice.
    engine::HttpGet* pending = m_Request.get();
    co_await engine::WaitUntil{[pending] { return pending->IsDone(); }};
    // A reference into m_Request, so the request may be reset only after the last use of the
    // response.
    const engine::HttpResponse& response = m_Request->Response();
    if (!response.ok) {
        Fail(response.error);
    } else {
        std::string why;
        std::optional<std::string> bytes = engine::DecodeBase64(response.body, &why);
        const auto& folder = GetWorld().App().PersistentDataPath();
        if (!bytes) {
            Fail("invalid Base64: " + why);
        } else if (!WriteFileReplacing(folder, k_AdName, *bytes, why)) {
            // With the file written but no player assigned, neither branch runs: the file stays
            // and nothing is logged.
            Fail(why);
        } else if (engine::VideoPlayer* player = VideoPlayer.Get()) {
            player->SetUrl("file://" + (folder / k_AdName).string());
            player->Prepare();
        }
    }
    // The request is released in every case.
    m_Request.reset();
    m_DownloadDone = true;
}

void VideoAdPlayer::OnFrame() {
    engine::VideoPlayer* player = VideoPlayer.Get();
    if (!PlayWhenReady || !player || !player->IsPrepared() || player->IsPlaying()) return;
    const auto& children = GetTransform()->Children();
    // The display is optional; without children the video is started all the same.
    if (!children.empty()) children.front()->GetSceneObject()->SetActive(true);
    player->Play();
}

void VideoAdPlayer::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "VideoPlayer", VideoPlayer);
    engine::Field(v, "PlayWhenReady", PlayWhenReady);
    engine::Field(v, "VideoAdUrlBase64", VideoAdUrlBase64);
    engine::Field(v, "VideoAdUrlMP4", VideoAdUrlMP4);
}

}  // namespace ZantrelSDKSlim
