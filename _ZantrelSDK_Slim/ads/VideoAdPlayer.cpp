/*
 * Downloads a Base64 text, turns it into an MP4 file in the persistent data folder and has the
 * video player prepare and play it. StartDownload creates the job and registers an expected
 * delivery, whose callbacks wait for the job, record its outcome or restore a recorded one.
 * Downloaded then runs on the result, hands the file to the player and releases the job. The
 * callbacks and Downloaded share m_Outcome, whose taken flag shows that it is already settled.
 * OnFrame starts playback once the player is prepared.
 */
#include "_ZantrelSDK_Slim/ads/VideoAdPlayer.h"

#include <fstream>
#include <iterator>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/Base64.h"
#include "engine/platform/FileReplace.h"
#include "engine/video/Mp4FrameTimes.h"
#include "engine/video/VideoPlayer.h"

namespace ZantrelSDKSlim {

namespace {

namespace fs = std::filesystem;

/// The body is the video in Base64; the file is the video.
bool DecodeBody(const fs::path& body, const fs::path& file, std::string& error) {
    std::ifstream in(body, std::ios::binary);
    if (!in) {
        error = "cannot read the download";
        return false;
    }
    // The whole text is held in memory along with its decoded bytes, so memory use grows with the
    // size of the video.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    std::optional<std::string> bytes = engine::DecodeBase64(text, &why);
    if (!bytes) {
        error = "invalid Base64: " + why;
        return false;
    }
    return engine::WriteFileSynced(file, *bytes, error);
}

bool CheckVideo(const fs::path& file, std::string& error) {
    std::string why;
    if (engine::Mp4FrameTimes::CheckWholeFile(file.string(), why)) return true;
    error = "not a whole MP4 video: " + why;
    return false;
}

}  // namespace

void VideoAdPlayer::OnStarted() {
    StartDownload();
}

void VideoAdPlayer::Fail(const std::string& reason) {
    GetWorld().GetLog().Error("Failed to download base64 string: " + reason);
}

void VideoAdPlayer::StartDownload() {
    if (VideoAdUrlBase64.empty()) {
        Fail("no address set");
        // Done means finished, not succeeded: a missing address and a failed download set it too.
        m_DownloadDone = true;
        return;
    }
    engine::World& world = GetWorld();
    const fs::path target = world.App().PersistentDataPath() / k_AdName;
    // A replay downloads nothing: the recorded outcome and video come back at the recorded frame.
    if (!world.Deliveries().Replaying()) {
        engine::FileDownloadOptions options;
        options.http = DownloadOptions;
        // These two steps decode the body into the video file and check that the result is a whole
        // MP4.
        options.convert = &DecodeBody;
        options.check = &CheckVideo;
        m_Download =
            std::make_unique<engine::FileDownload>(VideoAdUrlBase64, target, std::move(options));
    }
    // Null in a replay, where the wait below reports ready at once and the time limit is zero.
    engine::FileDownload* job = m_Download.get();
    // The callbacks hold this reference instead of a plain pointer, so they find null and do
    // nothing if the component is gone.
    engine::Ref<VideoAdPlayer> self(this);
    engine::Deliveries::Expected expected{
        "download", VideoAdUrlBase64,
        [job](engine::Deliveries::Deadline until) { return !job || job->WaitUntil(until); },
        job ? job->TimeLimit() : std::chrono::milliseconds(0),
        [self](bool onTime) {
            if (VideoAdPlayer* me = self.Get()) me->Downloaded(onTime);
        }};
    // The record of the outcome: '1' and the video's bytes, or '0' and the reason.
    expected.collect = [self](bool onTime) {
        VideoAdPlayer* me = self.Get();
        if (!me) return std::string();
        // Settles the outcome before Downloaded runs, so the record and the player's result agree.
        me->TakeOutcome(onTime);
        if (!me->m_Outcome.ok) return "0" + me->m_Outcome.error;
        std::ifstream in(me->m_Download->Target(), std::ios::binary);
        return "1" + std::string((std::istreambuf_iterator<char>(in)), {});
    };
    expected.restore = [self, target](std::string_view content) {
        VideoAdPlayer* me = self.Get();
        if (!me) return;
        me->m_Outcome = {};
        // The first character is the flag and the rest is the content: '1' is followed by the
        // video's bytes, while "0no answer" restores the error "no answer". Empty content is a
        // failure with an empty reason.
        if (content.starts_with('1')) {
            me->m_Outcome.ok =
                engine::ReplaceFileWhole(target, content.substr(1), me->m_Outcome.error);
        } else {
            me->m_Outcome.error = std::string(content.empty() ? content : content.substr(1));
        }
        me->m_Outcome.taken = true;
    };
    m_Delivery = world.Deliveries().Expect(std::move(expected));
}

void VideoAdPlayer::TakeOutcome(bool onTime) {
    m_Outcome = {};
    m_Outcome.taken = true;
    if (!onTime) {
        // Whole seconds by integer division: a limit of 1500 ms is reported as 1 s.
        m_Outcome.error =
            "no answer within " + std::to_string(m_Download->TimeLimit().count() / 1000) + " s";
    } else if (const engine::HttpResponse& r = m_Download->Response(); !r.ok) {
        m_Outcome.error = r.error;
    } else {
        m_Outcome.ok = true;
    }
}

void VideoAdPlayer::Downloaded(bool onTime) {
    m_Delivery = 0;
    // Skipped when collect or restore has settled the outcome. In a replay it must be, because
    // TakeOutcome reads m_Download, which is null there.
    if (!m_Outcome.taken) TakeOutcome(onTime);
    if (!m_Outcome.ok) {
        Fail(m_Outcome.error);
    } else if (engine::VideoPlayer* player = VideoPlayer.Get()) {
        // Without a player the file still stays on disk and the download counts as done.
        player->SetUrl("file://" + (GetWorld().App().PersistentDataPath() / k_AdName).string());
        player->Prepare();
    }
    // The request is released in every case (a late one is cancelled here).
    m_Download.reset();
    m_DownloadDone = true;
}

void VideoAdPlayer::OnDestroyed() {
    Component::OnDestroyed();
    // Cancelled before the job is released, because the delivery's wait callback holds a plain
    // pointer to it. A zero handle means that nothing is pending.
    if (m_Delivery != 0) GetWorld().Deliveries().Cancel(m_Delivery);
    m_Delivery = 0;
    m_Download.reset();
}

void VideoAdPlayer::OnFrame() {
    engine::VideoPlayer* player = VideoPlayer.Get();
    // Checked every frame, so PlayWhenReady may be set before or after the video is prepared.
    if (!PlayWhenReady || !player || !player->IsPrepared() || player->IsPlaying()) return;
    const auto& children = GetTransform()->Children();
    // The first child, if there is one, is switched on just before playback starts.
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
