// The promotional video's download from a local HTTP server, its file, and the Base64 chunker.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "_ZantrelSDK_Slim/ads/VideoAdPlayer.h"
#include "_ZantrelSDK_Slim/ads/VideoAdPlayerChunks.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/net/Base64.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace {

using test_support::ReadFile;

namespace fs = std::filesystem;
using ZantrelSDKSlim::VideoAdPlayer;

// Read once before the tests run, and used both as the source of the served or embedded text and
// as the expected file contents.
const std::string kVideo = ReadFile(fs::path(DW_CONTENT_DIR) / "videos/promo_sky.mp4");
constexpr const char* kFailure = "Failed to download base64 string: ";

/// The video's Base64 text up to a whole number of groups: it decodes, to a file cut short.
std::string CutText() {
    const std::string text = engine::EncodeBase64(kVideo);
    return text.substr(0, text.size() / 8 * 4);
}

class VideoDownloadTest : public ::testing::Test {
protected:
    VideoDownloadTest() {
        world.GetLog().AddSink(log);
        world.App().SetPersistentDataPath(data.Path());
        server.SetBody("video", engine::EncodeBase64(kVideo));
        server.SetBody("garbage", "this is not base64!");
        server.SetBody("empty", "");
        server.SetBody("not-mp4", engine::EncodeBase64(std::string(3000, '\x7f')));
        auto& routes = server.Routes();
        // The connection closes half-way, with no length announced: the transport sees a whole
        // body, only the video's own boxes show the cut.
        routes.Get("/cut-unannounced", [](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 0) return false;
                const std::string part = CutText();
                return sink.write(part.data(), part.size());
            });
        });
        routes.Get("/held", [this](const httplib::Request&, httplib::Response& r) {
            std::unique_lock lock(m_Mutex);
            m_Released.wait(lock, [this] { return m_Release; });
            r.set_content(engine::EncodeBase64(kVideo), "text/plain");
        });
    }
    ~VideoDownloadTest() override { Release(); }
    void Release() {
        {
            std::lock_guard lock(m_Mutex);
            m_Release = true;
        }
        m_Released.notify_all();
    }
    /// The downloader at `url`, its display child switched off; not stepped.
    VideoAdPlayer* Place(const std::string& url) { return Place(url, world); }
    VideoAdPlayer* Place(const std::string& url, engine::World& in) {
        engine::SceneObject* object = in.CreateObject("VideoAd");
        engine::SceneObject* display = in.CreateObject("Display", object->GetTransform());
        display->SetActive(false);
        player = object->AddComponent<engine::VideoPlayer>();
        auto* ad = object->AddComponent<VideoAdPlayer>();
        ad->VideoPlayer = player;
        ad->VideoAdUrlBase64 = url;
        ad->DownloadOptions.connectTimeoutMs = 2000;
        ad->DownloadOptions.totalTimeoutMs = 1500;
        return ad;
    }
    /// The downloader at `path` of the server, its display child switched off, run until done.
    VideoAdPlayer* Run(const std::string& url) {
        VideoAdPlayer* ad = Place(url);
        for (int i = 0; i < 400 && !ad->IsDownloadDone(); ++i) {
            world.StepSeconds(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(ad->IsDownloadDone()) << url;
        return ad;
    }
    fs::path VideoFile() const { return data.Path() / "VideoAd.mp4"; }
    int FilesInData() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(data.Path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Release = false;
    // Members are destroyed in reverse order: the world with its downloader goes first, then the
    // server and the folder it worked with.
    test_support::TempDir data;
    test_support::TestHttpServer server{3};
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    engine::VideoPlayer* player = nullptr;
};

TEST_F(VideoDownloadTest, AGoodBodyBecomesTheVideoFileAndPlays) {
    VideoAdPlayer* ad = Run(server.Url("/text/video"));
    EXPECT_EQ(ReadFile(VideoFile()), kVideo);
    EXPECT_EQ(FilesInData(), 1) << "no temporary file left";
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->Url(), "file://" + VideoFile().string());
    EXPECT_EQ(log->Count(kFailure), 0);

    // The next frames switch the display on and play, and a finished video starts again.
    world.StepSeconds(1.0 / 60.0);
    EXPECT_TRUE(ad->GetTransform()->Children().front()->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(player->IsPlaying());
    // With looping off the player really stops at the end, so playing on after 4 s means the
    // component restarted it.
    player->SetIsLooping(false);
    for (int i = 0; i < 4 * 60; ++i)
        world.StepSeconds(1.0 / 60.0);
    EXPECT_TRUE(player->IsPlaying()) << "restarted after its 3 s";
    // 3 s at 15 frames a second are 45 frames; more than that can only come from a second pass.
    EXPECT_GT(player->FramesDecoded(), 45);
}

// Every failure names its reason in one line and leaves no new file; the cached video stays
// whole and untouched, and the player never takes it.
TEST_F(VideoDownloadTest, FailuresLogTheReasonAndKeepTheCachedVideo) {
    auto cases = server.FailureCases();
    cases.push_back({server.Url("/text/garbage"), "invalid Base64: "});
    cases.push_back({"", "no address set"});
    cases.push_back({server.Url("/text/empty"), "empty body"});
    cases.push_back({server.Url("/cut-unannounced"), "not a whole MP4 video: "});
    cases.push_back({server.Url("/text/not-mp4"), "not a whole MP4 video: not an MP4 file"});
    std::ofstream(VideoFile(), std::ios::binary) << "older video";
    for (const auto& c : cases) {
        log->Clear();
        Run(c.url);
        ASSERT_EQ(log->Count(kFailure), 1) << c.url;
        EXPECT_NE(log->Lines().back().text.find(std::string(kFailure) + ""), std::string::npos);
        EXPECT_NE(log->Lines().back().text.find(c.reason), std::string::npos)
            << c.url << ": " << log->Lines().back().text;
        EXPECT_EQ(ReadFile(VideoFile()), "older video") << c.url;
        EXPECT_EQ(FilesInData(), 1) << c.url;
        EXPECT_FALSE(player->IsPrepared()) << "the older file is not used";
    }
}

// A disk that takes no more (here: a file-size limit the process may not pass) fails the
// download in one line, and the cached video stays as it was.
TEST_F(VideoDownloadTest, AFullDiskKeepsTheCachedVideo) {
    std::ofstream(VideoFile(), std::ios::binary) << "older video";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Run(server.Url("/text/video"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(log->Count(kFailure), 1);
    EXPECT_NE(log->Lines().back().text.find("cannot write"), std::string::npos)
        << log->Lines().back().text;
    EXPECT_EQ(ReadFile(VideoFile()), "older video");
    EXPECT_EQ(FilesInData(), 1);
    EXPECT_FALSE(player->IsPrepared());
}

// A world on a fixed clock takes the download at the end of the frame that started it, however
// long the server takes; a window's world goes on stepping and takes it once it came.
TEST_F(VideoDownloadTest, AFixedClockTakesTheDownloadInItsFirstFrameAWindowNeverWaits) {
    world.SetWaitForDeliveries(true);
    server.Routes().Get("/late", [](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        r.set_content(engine::EncodeBase64(kVideo), "text/plain");
    });
    VideoAdPlayer* ad = Place(server.Url("/late"));
    world.StepSeconds(1.0 / 60.0);
    EXPECT_TRUE(ad->IsDownloadDone());
    EXPECT_TRUE(player->IsPrepared());
    world.StepSeconds(1.0 / 60.0);
    EXPECT_TRUE(player->IsPlaying());
    world.Destroy(ad->GetSceneObject());
    world.StepSeconds(1.0 / 60.0);

    world.SetWaitForDeliveries(false);
    VideoAdPlayer* held = Place(server.Url("/held"));
    for (int i = 0; i < 30; ++i)
        world.StepSeconds(1.0 / 60.0);
    EXPECT_FALSE(held->IsDownloadDone()) << "the server has not answered";
    Release();
    for (int i = 0; i < 400 && !held->IsDownloadDone(); ++i) {
        world.StepSeconds(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(held->IsDownloadDone());
    EXPECT_EQ(ReadFile(VideoFile()), kVideo);
    EXPECT_EQ(log->Count(kFailure), 0);
}

class ChunksTest : public ::testing::Test {
protected:
    ChunksTest() {
        world.GetLog().AddSink(log);
        world.App().SetPersistentDataPath(data.Path());
        chunks = world.CreateObject("Chunks")->AddComponent<VideoAdPlayerChunks>();
        // Eight Base64 characters without padding stand for 6 bytes, the length the log is checked
        // for below.
        chunks->base64video = "Zm9vYmFy";
    }
    std::vector<size_t> Parts() const {
        std::vector<size_t> sizes;
        // Stops at the first missing number, so the list holds the sizes of an unbroken run from
        // part_0.
        for (int i = 0; fs::exists(data.Path() / ("part_" + std::to_string(i) + ".txt")); ++i)
            sizes.push_back(fs::file_size(data.Path() / ("part_" + std::to_string(i) + ".txt")));
        return sizes;
    }
    test_support::TempDir data;
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    VideoAdPlayerChunks* chunks = nullptr;
};

TEST_F(ChunksTest, PiecesOfBoundedSizeAtMostFive) {
    struct Case {
        size_t length;
        std::vector<size_t> parts;
    };
    // A text shorter than one piece writes nothing, yet a remainder after full pieces gets its own
    // file: 1500000 = 2 x 600000 + 300000. The last row would fill six pieces and stops after
    // five.
    const Case cases[] = {
        {1500000, {600000, 600000, 300000}},
        {599999, {}},
        {600000, {600000}},
        {3600000, {600000, 600000, 600000, 600000, 600000}},
    };
    for (const Case& c : cases) {
        // Parts reads whatever lies in the folder, so files of a longer row would be counted again
        // in a shorter one.
        for (auto& e : fs::directory_iterator(data.Path()))
            fs::remove(e.path());
        chunks->ConvertToStringChunks(std::string(c.length, 'A'), 600000);
        EXPECT_EQ(Parts(), c.parts) << c.length;
    }
    // Every conversion decodes the embedded video as well, so four rows leave four such lines.
    EXPECT_EQ(log->Count("Bytes Length: 6"), 4);
    EXPECT_EQ(log->Count("String Length: 1500000"), 1);
    const std::string path = data.Path().string();
    // Left is what remains after the piece: nothing after the third piece of the first row, and
    // 600000 unwritten characters after the fifth piece of the last.
    EXPECT_EQ(log->Count(path + "/part_2.txt Length=300000 ChunkSize=300000 Left=0"), 1);
    EXPECT_EQ(log->Count(path + "/part_4.txt Length=600000 ChunkSize=600000 Left=600000"), 1);
}

TEST_F(ChunksTest, InvalidEmbeddedVideoStopsBeforeWriting) {
    chunks->base64video = "not base64";
    // This text alone would make two parts, of 600000 and 100000, so an empty folder shows that
    // the failed decoding ended the call.
    chunks->ConvertToStringChunks(std::string(700000, 'A'), 600000);
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1);
}

// At start the embedded video is written and played from the data folder.
TEST_F(ChunksTest, EmbeddedVideoPlaysFromTheDataFolder) {
    world.App().SetContentPath(DW_CONTENT_DIR);
    engine::SceneObject* object = world.CreateObject("Embedded");
    auto* player = object->AddComponent<engine::VideoPlayer>();
    auto* embedded = object->AddComponent<VideoAdPlayerChunks>();
    embedded->VideoPlayer = player;
    embedded->base64video = engine::EncodeBase64(kVideo);
    world.StepSeconds(1.0 / 60.0);
    world.StepSeconds(1.0 / 60.0);
    // This name differs from the downloader's VideoAd.mp4 in letter case only.
    EXPECT_EQ(ReadFile(data.Path() / "videoad.mp4"), kVideo);
    EXPECT_TRUE(player->IsPlaying());
}

// A replay downloads nothing: the recorded outcome comes back at its recorded frame, the video
// written into the replay's own data folder and played, a recorded failure failing alike.
TEST_F(VideoDownloadTest, AReplayTakesTheRecordedDownloadAtItsFrameWithoutTheNetwork) {
    world.SetWaitForDeliveries(true);
    std::vector<engine::Deliveries::Record> recorded;
    world.Deliveries().SetObserver(
        [&](const engine::Deliveries::Record& r) { recorded.push_back(r); });
    // One after the other: two downloads of one file at once would share its temporaries.
    Place(server.Url("/text/video"));
    world.StepSeconds(1.0 / 60.0);
    Place(server.Url("/status/404"));
    world.StepSeconds(1.0 / 60.0);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_TRUE(recorded[0].content == "1" + kVideo) << "the outcome and the video";
    EXPECT_EQ(recorded[1].content, "0HTTP 404");

    test_support::TempDir replayData;
    std::shared_ptr<engine::CaptureSink> replayLog = std::make_shared<engine::CaptureSink>();
    engine::World replayed;
    replayed.GetLog().AddSink(replayLog);
    replayed.App().SetPersistentDataPath(replayData.Path());
    // Handed over two frames later than they were, as though the network had taken longer.
    replayed.Deliveries().SetReplay(
        [&](engine::Deliveries::Id id, const engine::Deliveries::Expected&) {
            recorded[id - 1].frame = static_cast<int64_t>(id) + 2;
            return &recorded[id - 1];
        });
    // Addresses that cannot be reached: the replay must not try.
    VideoAdPlayer* good = Place(test_support::TestHttpServer::RefusedUrl(), replayed);
    engine::VideoPlayer* goodPlayer = player;
    for (int frame = 1; frame <= 2; ++frame) {
        replayed.StepSeconds(1.0 / 60.0);
        EXPECT_FALSE(good->IsDownloadDone()) << "frame " << frame;
    }
    VideoAdPlayer* bad = Place(test_support::TestHttpServer::RefusedUrl(), replayed);
    replayed.StepSeconds(1.0 / 60.0);
    EXPECT_TRUE(good->IsDownloadDone());
    EXPECT_TRUE(goodPlayer->IsPrepared());
    EXPECT_TRUE(ReadFile(replayData.Path() / "VideoAd.mp4") == kVideo);
    EXPECT_FALSE(bad->IsDownloadDone());
    replayed.StepSeconds(1.0 / 60.0);
    EXPECT_TRUE(bad->IsDownloadDone());
    EXPECT_TRUE(goodPlayer->IsPlaying());
    EXPECT_EQ(replayLog->Count(std::string(kFailure) + "HTTP 404"), 1);
    EXPECT_EQ(replayLog->Count(kFailure), 1) << "nothing was fetched";
}

}  // namespace
