// The one opener: for every kind of file, only a regular file inside its folder and within the
// kind's size is read; nothing else is opened, and nothing waits on a FIFO.

#include "engine/io/FileOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::FileKind;
using testing::HasSubstr;

constexpr FileKind kKinds[] = {FileKind::Content,        FileKind::Sound,   FileKind::Video,
                               FileKind::Sprite,         FileKind::Font,    FileKind::Script,
                               FileKind::RemoteDocument, FileKind::DataFile};

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

/// A file of `size` bytes that takes no room on disk.
void Sparse(const fs::path& file, std::uintmax_t size) {
    Write(file, "");
    fs::resize_file(file, size);
}

struct Refusal {
    const char* name;  // as the reader names it, inside "folder"
    const char* says;
};

TEST(FileOpener, EveryKindReadsOnlyRegularFilesInsideItsFolderAndWithinItsSize) {
    test_support::TempDir dir("dw-io");
    const fs::path folder = dir.Path() / "folder";
    Write(folder / "fine.bin", "fine");
    Write(folder / "sub/deeper.bin", "deeper");
    Write(dir.Path() / "outside.bin", "secret");
    fs::create_symlink("fine.bin", folder / "inside-link.bin");
    // Whole paths, which the walk from the folder cannot follow; the one inside is still fine.
    fs::create_symlink(fs::absolute(folder / "fine.bin"), folder / "absolute-inside-link.bin");
    fs::create_symlink("../fine.bin", folder / "sub/up-and-in-link.bin");
    fs::create_symlink("../outside.bin", folder / "outside-link.bin");
    fs::create_symlink("../../outside.bin", folder / "sub/out-link.bin");
    fs::create_symlink("/dev/zero", folder / "device-link.bin");
    fs::create_directories(folder / "folder.bin");
    ASSERT_TRUE(test_support::MakeFifo(folder / "fifo.bin"));

    const Refusal refusals[] = {
        {"fifo.bin", "not a regular file"},        {"folder.bin", "not a regular file"},
        {"outside-link.bin", "a link leads out"},  {"device-link.bin", "a link leads out"},
        {"../outside.bin", "'..' is not allowed"}, {"sub/../../outside.bin", "'..' is not allowed"},
        {"/etc/passwd", "not a path inside"},      {"", "not a path inside"},
        {"missing.bin", "No such file"},           {"oversized.bin", "file too large"},
        {"sub/out-link.bin", "a link leads out"},
    };
    for (FileKind kind : kKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        Sparse(folder / "oversized.bin", engine::MaxFileBytes(kind) + 1);
        Sparse(folder / "largest.bin", engine::MaxFileBytes(kind));
        std::string error;
        for (const char* name : {"fine.bin", "inside-link.bin", "./sub/deeper.bin",
                                 "absolute-inside-link.bin", "sub/up-and-in-link.bin"})
            EXPECT_TRUE(engine::ReadInFolder(folder, name, kind, error)) << name << ": " << error;
        auto largest = engine::OpenInFolder(folder, "largest.bin", kind, error);
        ASSERT_TRUE(largest) << error;
        EXPECT_EQ(largest->Size(), engine::MaxFileBytes(kind));

        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            error.clear();
            bool opened = true;
            EXPECT_TRUE(test_support::RunsWithoutAWriter(folder / "fifo.bin", [&] {
                opened = engine::OpenInFolder(folder, r.name, kind, error).has_value();
            }));
            EXPECT_FALSE(opened);
            EXPECT_THAT(error, HasSubstr(r.says));
        }
        // A whole path is confined to the folder it names, and a device is not a file.
        EXPECT_TRUE(engine::ReadWholeFile(folder / "fine.bin", kind, error));
        EXPECT_FALSE(engine::ReadWholeFile(folder / "outside-link.bin", kind, error));
        EXPECT_FALSE(engine::ReadWholeFile("/dev/zero", kind, error));
        EXPECT_THAT(error, HasSubstr("not a regular file"));
    }
}

// Reads stop at the size the file had when it was opened, whatever is appended since.
TEST(FileOpener, ReadsStayWithinTheSizeAtOpening) {
    test_support::TempDir dir("dw-io");
    Write(dir.Path() / "grows.txt", "0123456789");
    std::string error;
    auto file = engine::OpenFile(dir.Path() / "grows.txt", FileKind::Script, error);
    ASSERT_TRUE(file) << error;
    std::ofstream(dir.Path() / "grows.txt", std::ios::app) << "more and more";
    std::string bytes;
    EXPECT_TRUE(file->ReadAt(4, 6, bytes));
    EXPECT_EQ(bytes, "456789");
    EXPECT_FALSE(file->ReadAt(4, 7, bytes));
    EXPECT_FALSE(file->ReadAt(11, 0, bytes));
    auto all = file->ReadAll(error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(*all, "0123456789");
}

}  // namespace
