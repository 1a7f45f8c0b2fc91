// A download that replaces its file only whole: the body streamed beside the target, the checks,
// and what is left on disk after each outcome.

#include "engine/net/FileDownload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace {

using test_support::ReadFile;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test starts with an old file already at the target, so a test can tell a replaced file from
// a kept one by its contents.
class FileDownloadTest : public ::testing::Test {
protected:
    // The folder and server are members, so both exist before this body uses them.
    FileDownloadTest() {
        server.SetBody("new", "new contents");
        std::ofstream(Target(), std::ios::binary) << "old contents";
    }
    fs::path Target() const { return dir.Path() / "cached.bin"; }
    // Directory iteration has no specified order, so the names are sorted to compare with a fixed
    // list. A leftover temporary file shows up as an extra name.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Blocks for at most 20 seconds, then copies the response out before the download is
    // destroyed. A timeout is recorded as a failure but does not stop the caller.
    engine::HttpResponse Run(const std::string& url, engine::FileDownloadOptions options = {}) {
        engine::FileDownload download(url, Target(), std::move(options));
        EXPECT_TRUE(download.WaitUntil(std::chrono::steady_clock::now() + 20s));
        return download.Response();
    }

    test_support::TempDir dir;
    test_support::TestHttpServer server{1};
};

TEST_F(FileDownloadTest, AGoodBodyReplacesTheFileAndLeavesNothingBeside) {
    engine::FileDownloadOptions options;
    std::vector<std::string> seen;
    // The brackets mark the converted output, so the later check and the final read can tell it
    // from the raw body.
    options.convert = [&](const fs::path& body, const fs::path& file, std::string&) {
        seen.push_back(body.filename().string() + " -> " + file.filename().string());
        std::ofstream(file) << "[" << ReadFile(body) << "]";
        return true;
    };
    // The check sees the converted file while it still has its temporary name, before the target
    // is replaced.
    options.check = [&](const fs::path& file, std::string&) {
        seen.push_back("check " + ReadFile(file));
        return true;
    };
    // The options are copied into the call, but the callbacks hold a reference to the list, so
    // their entries still arrive here.
    engine::HttpResponse r = Run(server.Url("/text/new"), options);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(seen, (std::vector<std::string>{"cached.bin.download -> cached.bin.part",
                                              "check [new contents]"}));
    EXPECT_EQ(ReadFile(Target()), "[new contents]");
    EXPECT_EQ(Files(), (std::vector<std::string>{"cached.bin"}));
}

// Whatever fails, and at whichever step, the old file stays and no temporary file is left.
TEST_F(FileDownloadTest, AFailureAtAnyStepKeepsTheOldFile) {
    // An empty body arrives with a successful answer, yet has to count as a failure.
    server.SetBody("empty", "");
    struct Case {
        const char* name;
        std::string path;
        bool convertFails;
        bool checkFails;
        std::string error;
    };
    // The cut row leaves out the first letter of its expected text, so it matches "Partial" as
    // well as "partial".
    const Case cases[] = {
        {"empty body", "/text/empty", false, false, "empty body"},
        {"not found", "/status/404", false, false, "HTTP 404"},
        {"cut", "/cut", false, false, "artial"},
        {"convert", "/text/new", true, false, "cannot convert"},
        {"check", "/text/new", false, true, "rejected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::FileDownloadOptions options;
        // The output is written before failure is returned, so the convert row has a partly
        // finished file to clean up. The message is set even on success; in the check row,
        // "rejected" must still be what gets reported.
        options.convert = [&](const fs::path& body, const fs::path& file, std::string& error) {
            std::ofstream(file) << ReadFile(body);
            error = "cannot convert";
            return !c.convertFails;
        };
        options.check = [&](const fs::path&, std::string& error) {
            error = "rejected";
            return !c.checkFails;
        };
        engine::HttpResponse r = Run(server.Url(c.path), options);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // The rows share one target, so the old contents must survive each failure for the next
        // row to start from the same state.
        EXPECT_EQ(ReadFile(Target()), "old contents");
        EXPECT_EQ(Files(), (std::vector<std::string>{"cached.bin"}));
    }
}

// A download dropped while its check still runs never replaces the file.
TEST_F(FileDownloadTest, ACancelledDownloadNeverReplacesTheFile) {
    // Atomic because the check runs on another thread while this one polls the flag.
    std::atomic<bool> checking{false};
    engine::FileDownloadOptions options;
    // The flag goes up before the sleep, leaving about 200 ms in which the download can be dropped
    // mid-check. Returning true means the check itself gives no reason to keep the old file.
    options.check = [&](const fs::path&, std::string&) {
        checking = true;
        std::this_thread::sleep_for(200ms);
        return true;
    };
    {
        engine::FileDownload download(server.Url("/text/new"), Target(), options);
        // Gives up after 20000 sleeps of 1 ms, so at least 20 seconds, rather than hanging.
        for (int i = 0; i < 20000 && !checking; ++i)
            std::this_thread::sleep_for(1ms);
        // Without this, a check that never started would leave the old file in place and the test
        // would pass without having cancelled anything.
        ASSERT_TRUE(checking) << "the check never ran";
    }
    // The download's destructor has run by now, so the folder has to be in its final state
    // already.
    EXPECT_EQ(ReadFile(Target()), "old contents");
    EXPECT_EQ(Files(), (std::vector<std::string>{"cached.bin"}));
}

}  // namespace
