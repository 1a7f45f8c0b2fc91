// Files the user asked for are written to the end or reported: a full device fails the write,
// and a line file keeps a clean beginning rather than lines with holes.

#include "engine/io/OutputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OutputFile, AFullDeviceOrAMissingFolderFailsWithTheReason) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::string error;
    EXPECT_FALSE(engine::WriteWholeFile("/dev/full", std::string(10000, 'x'), error));
    EXPECT_EQ(error, "No space left on device");
    // Even a write that fits stdio's buffer: the flush finds the full device.
    EXPECT_FALSE(engine::WriteWholeFile("/dev/full", "x", error));

    engine::LineFile log("/dev/full", engine::LineFile::Mode::Append);
    EXPECT_TRUE(log.Opened());
    EXPECT_FALSE(log.Write("info: one\n"));
    EXPECT_FALSE(log.Write("info: two\n"));
    EXPECT_FALSE(log.Close(error));
    EXPECT_EQ(error, "No space left on device");

    test_support::TempDir dir("dw-io");
    engine::LineFile nowhere(dir.Path() / "no/such/folder/log.txt",
                             engine::LineFile::Mode::Replace);
    EXPECT_FALSE(nowhere.Opened());
    EXPECT_FALSE(nowhere.Close(error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(OutputFile, LinesAreFlushedAsWrittenAndReplaceOrAppend) {
    test_support::TempDir dir("dw-io");
    const fs::path file = dir.Path() / "log.txt";
    std::ofstream(file) << "old\n";
    {
        engine::LineFile log(file, engine::LineFile::Mode::Replace);
        ASSERT_TRUE(log.Write("a\n"));
        EXPECT_EQ(Read(file), "a\n") << "flushed before the next line";
        ASSERT_TRUE(log.Write("b\n"));
        std::string error;
        EXPECT_TRUE(log.Close(error)) << error;
        EXPECT_FALSE(log.Write("after the close\n"));
    }
    engine::LineFile more(file, engine::LineFile::Mode::Append);
    ASSERT_TRUE(more.Write("c\n"));
    std::string error;
    EXPECT_TRUE(more.Close(error));
    EXPECT_EQ(Read(file), "a\nb\nc\n");
    EXPECT_TRUE(engine::WriteWholeFile(file, "whole", error));
    EXPECT_EQ(Read(file), "whole");
}

}  // namespace
