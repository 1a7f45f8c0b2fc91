// The replay writer: the file is replaced whole at once, ends with everything appended, keeps
// what a crash leaves, and stops at its bound with room for its end.

#include "app/replay/ReplayWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/replay/ReplayFile.h"
#include "app/replay/SessionRecorder.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using namespace replay;

std::string Head() {
    std::string head;
    AppendFileStart(head);
    std::string header;
    Header h;
    h.scene = "Game";
    AppendHeader(header, h);
    AppendBlock(head, header);
    return head;
}

std::string StepRecord(engine::Ticks delta) {
    std::string r;
    AppendStep(r, delta);
    return r;
}

std::string StartRecord() {
    std::string r;
    AppendStart(r);
    return r;
}

ReadResult ReadBack(const std::filesystem::path& file) {
    return Parse(test_support::ReadFile(file));
}

// A launch replaces the last session's replay at once (its head is there as soon as the writer
// exists), and a writer gone leaves every record it took, framed in checked blocks.
TEST(ReplayWriter, ReplacesTheOldReplayAtOnceAndEndsWithEverything) {
    test_support::TempDir dir("dw-replay");
    const auto file = dir.Path() / "last.replay";
    std::ofstream(file) << "the last session's replay";
    std::string error;
    {
        auto w = ReplayWriter::Create(file, Head(), error);
        ASSERT_TRUE(w) << error;
        EXPECT_EQ(test_support::ReadFile(file), Head());
        EXPECT_TRUE(w->Append(StartRecord()));
        for (int f = 0; f < 20; ++f) {
            EXPECT_TRUE(w->Append(StepRecord(f == 0 ? 16666667 : 0)));
            w->FrameDone();
        }
        std::string end;
        AppendEnd(end, EndKind::Closed, 20);
        EXPECT_TRUE(w->AppendLast(end));
    }
    ReadResult r = ReadBack(file);
    ASSERT_TRUE(r.replay) << r.error.offset << ": " << r.error.what;
    EXPECT_EQ(r.replay->steps, 20);
    EXPECT_EQ(r.replay->end, EndKind::Closed);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new-" + std::to_string(getpid())));
}

// A crash in the middle of a frame, with records not sealed yet: the file still reads, up to the
// last record appended.
TEST(ReplayWriter, ACrashLeavesAReadableFileUpToItsLastRecord) {
    test_support::TempDir dir("dw-replay");
    const auto file = dir.Path() / "last.replay";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto w = ReplayWriter::Create(file, Head(), error);
        if (!w) _exit(3);
        w->Append(StartRecord());
        // Eight frames: one block sealed, two frames open.
        for (int f = 0; f < 8; ++f) {
            w->Append(StepRecord(f == 0 ? 16666667 : 0));
            w->FrameDone();
        }
        w->Append(StepRecord(0));
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4))
        << "the child should have died of its crash";
    ReadResult r = ReadBack(file);
    ASSERT_TRUE(r.replay) << r.error.offset << ": " << r.error.what;
    EXPECT_EQ(r.replay->steps, 9);
    EXPECT_FALSE(r.replay->end) << "a crashed session has no end record";
}

// Appends past the bound are refused whole, and the end record still fits after them.
TEST(ReplayWriter, StopsAtItsBoundWithRoomForTheEnd) {
    test_support::TempDir dir("dw-replay");
    const auto file = dir.Path() / "long.replay";
    std::string error;
    int taken = 0;
    {
        auto w = ReplayWriter::Create(file, Head(), error);
        ASSERT_TRUE(w) << error;
        w->Append(StartRecord());
        std::string big;
        AppendNote(big, engine::LogLevel::Info, std::string(1 << 20, 'x'));
        while (w->Append(big) && taken < 64) {
            ++taken;
            w->FrameDone();
        }
        EXPECT_LT(taken, 32) << "a replay holds at most 32 MiB";
        std::string end;
        AppendEnd(end, EndKind::CutAtBound, 0);
        EXPECT_TRUE(w->AppendLast(end));
        EXPECT_TRUE(w->Flush());
    }
    EXPECT_LE(std::filesystem::file_size(file), kMaxBytes);
    ReadResult r = ReadBack(file);
    ASSERT_TRUE(r.replay) << r.error.offset << ": " << r.error.what;
    EXPECT_EQ(r.replay->end, EndKind::CutAtBound);
    EXPECT_EQ(static_cast<int>(r.replay->timeline.size()), 1 + taken);
}

// A session longer than a replay holds: one warning line, and the replay keeps the frames before
// the one that did not fit, whatever comes after.
TEST(SessionRecorderTest, ASessionTooLongKeepsItsFirstFramesAndSaysSo) {
    app_test::HostRig rig;
    const auto file = rig.data / "last.replay";
    std::string error;
    auto recorder =
        SessionRecorder::Begin(*rig.host, file, {DW_CONTENT_DIR, 0, "Game", false}, error);
    ASSERT_TRUE(recorder) << error;
    recorder->SceneLoading();
    ASSERT_TRUE(rig.host->LoadScene("Game"));
    const std::string edit(3u << 20, ' ');
    for (int frame = 0; frame < 20; ++frame) {
        recorder->Edited("resources/GameConfig.json", "", edit);
        recorder->BeginStep(16666667);
        rig.host->Step(16666667);
        recorder->EndStep();
    }
    recorder.reset();
    const std::string warning = "Replay: the session is longer than a replay keeps (32 MiB); '" +
                                file.string() + "' holds its first 10 frames";
    EXPECT_EQ(rig.log->Count(warning), 1);
    ReadResult r = ReadBack(file);
    ASSERT_TRUE(r.replay) << r.error.offset << ": " << r.error.what;
    EXPECT_EQ(r.replay->end, EndKind::CutAtBound);
    EXPECT_EQ(r.replay->steps, 10);
}

}  // namespace
