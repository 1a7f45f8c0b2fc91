// Every reader of the game opens its files through the one opener: a FIFO, a link out of the
// folder, a '..' step or an oversized file is refused with one line naming the file, and no
// reader waits on a FIFO. (The opener's own rules, kind by kind, are in tests/engine/io.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Script.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Deliveries.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/FileOpener.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/services/DesktopRemoteConfigClient.h"
#include "engine/ui/Graphics.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Fifo.h"

namespace {

namespace fs = std::filesystem;
using engine::FileKind;
using testing::HasSubstr;

/// A content folder with one refused file of every sort for a reader of `kind` under `folder`.
struct Refusals {
    Refusals(const std::string& folder, const std::string& extension, FileKind kind) {
        const fs::path in = root / folder;
        fs::create_directories(in);
        EXPECT_TRUE(test_support::MakeFifo(in / ("fifo" + extension)));
        fs::create_symlink("/etc/passwd", in / ("out" + extension));
        std::ofstream(in / ("huge" + extension));
        fs::resize_file(in / ("huge" + extension), engine::MaxFileBytes(kind) + 1);
        fifo = in / ("fifo" + extension);
        names = {{folder + "/fifo" + extension, "not a regular file"},
                 {folder + "/out" + extension, "a link leads out"},
                 {"../../../../etc/passwd", "'..' is not allowed"},
                 {folder + "/huge" + extension, "file too large"}};
    }
    app_test::TempDir root;
    fs::path fifo;
    std::vector<std::pair<std::string, std::string>> names;  // content path, reason
};

/// A world on `content` whose log is captured.
struct ReaderWorld {
    explicit ReaderWorld(const fs::path& content) {
        world.App().SetContentPath(content);
        world.GetLog().AddSink(log);
    }
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
};

struct ContentReader {
    const char* what;
    const char* folder;
    const char* extension;
    FileKind kind;
    /// Reads `name` in `rig`'s world; the reader's line names the file.
    std::function<void(ReaderWorld& rig, const std::string& name)> read;
    const char* line;
};

TEST(Readers, ContentReadersRefuseWhatTheyMustNotOpenWithOneLineNamingTheFile) {
    const ContentReader readers[] = {
        {"a sound's length", "sounds", ".wav", FileKind::Sound,
         [](ReaderWorld&, const std::string& name) {
             engine::AudioClip clip;
             clip.File = name;
             EXPECT_EQ(clip.Length(), 0.0f);
         },
         "AudioClip: cannot read '"},
        {"a video clip", "videos", ".mp4", FileKind::Video,
         [](ReaderWorld& rig, const std::string& name) {
             auto asset = std::make_unique<engine::VideoClip>();
             asset->File = name;
             auto* clip = static_cast<engine::VideoClip*>(rig.world.AddAsset(std::move(asset)));
             engine::SceneObject* object = rig.world.CreateObject("Video");
             auto* player = object->AddComponent<engine::VideoPlayer>();
             player->SetTargetImage(object->AddComponent<engine::Image>());
             player->SetClip(clip);
             player->Prepare();
             EXPECT_FALSE(player->IsPrepared());
         },
         "VideoPlayer: cannot prepare '"},
    };
    for (const ContentReader& reader : readers) {
        SCOPED_TRACE(reader.what);
        Refusals files(reader.folder, reader.extension, reader.kind);
        for (const auto& [name, reason] : files.names) {
            SCOPED_TRACE(name);
            ReaderWorld rig(files.root.Path());
            EXPECT_TRUE(
                test_support::RunsWithoutAWriter(files.fifo, [&] { reader.read(rig, name); }));
            EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 1);
            EXPECT_EQ(rig.log->Count(std::string(reader.line) + name + "': "), 1);
            EXPECT_TRUE(rig.log->Contains(reason));
        }
        // A name that would forge a line is quoted escaped, in its own line.
        ReaderWorld rig(files.root.Path());
        const std::string forged =
            std::string(reader.folder) + "/x\nerror: forged" + reader.extension;
        reader.read(rig, forged);
        ASSERT_EQ(rig.log->Lines().size(), 1u);
        EXPECT_EQ(rig.log->Lines()[0].text.find('\n'), std::string::npos);
        EXPECT_TRUE(rig.log->Contains("x\\nerror: forged"));
    }
}

// Files named by a whole path (an option, the data folder's device identifier): a FIFO, a link
// out of their folder and an oversized file are refused, and nothing waits.
TEST(Readers, FilesNamedByAPathRefuseFifosLinksOutAndOversizedFiles) {
    struct PathReader {
        const char* what;
        FileKind kind;
        const char* name;
        /// The reason the reader gives for `file`.
        std::function<std::string(const fs::path& file)> read;
    };
    const PathReader readers[] = {
        {"the remote-config document", FileKind::RemoteDocument, "config.json",
         [](const fs::path& file) {
             engine::Deliveries deliveries;
             engine::services::DesktopRemoteConfigClient client(file.string(), deliveries);
             std::optional<engine::services::RemoteConfigResult> result;
             client.Fetch([&](const engine::services::RemoteConfigResult& r) { result = r; });
             deliveries.HandOver(1);
             EXPECT_TRUE(result && !result->ok);
             return result ? result->error : std::string();
         }},
        {"a script", FileKind::Script, "script.txt",
         [](const fs::path& file) {
             ParsedScript script = LoadScript(file);
             EXPECT_TRUE(script.error);
             return script.error ? script.error->message : std::string();
         }},
    };
    for (const PathReader& reader : readers) {
        SCOPED_TRACE(reader.what);
        app_test::TempDir dir;
        fs::create_directories(dir / "folder");
        std::ofstream(dir / "outside.txt") << "secret";
        const fs::path fifo = dir / "folder" / "fifo";
        ASSERT_TRUE(test_support::MakeFifo(fifo));
        fs::create_symlink("../outside.txt", dir / "folder" / "out");
        std::ofstream(dir / "folder" / "huge");
        fs::resize_file(dir / "folder" / "huge", engine::MaxFileBytes(reader.kind) + 1);
        const std::pair<const char*, const char*> cases[] = {{"fifo", "not a regular file"},
                                                             {"out", "a link leads out"},
                                                             {"huge", "file too large"}};
        for (const auto& [name, reason] : cases) {
            SCOPED_TRACE(name);
            const fs::path file = dir / "folder" / name;
            std::string said;
            EXPECT_TRUE(test_support::RunsWithoutAWriter(fifo, [&] { said = reader.read(file); }));
            EXPECT_THAT(said, HasSubstr("'" + file.string() + "'"));
            EXPECT_THAT(said, HasSubstr(reason));
        }
    }
}

// A FIFO in place of the device identifier is not read (nothing waits), and the new identifier
// replaces it with a plain file.
TEST(Readers, AFifoForTheDeviceIdentifierIsNotReadButReplaced) {
    app_test::TempDir data;
    ASSERT_TRUE(test_support::MakeFifo(data / "device-id"));
    engine::World world;
    world.App().SetPersistentDataPath(data.Path());
    auto log = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(log);
    std::string id;
    EXPECT_TRUE(test_support::RunsWithoutAWriter(
        data / "device-id", [&] { id = engine::DeviceInfoOf(world).UniqueIdentifier; }));
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_TRUE(fs::is_regular_file(data / "device-id"));
    std::ifstream in(data / "device-id");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, id);
}

}  // namespace
