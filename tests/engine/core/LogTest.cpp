// The log's line sinks: whatever an entry holds, only its first line starts with a level, so no
// text from outside can forge an entry; outside input is quoted escaped and in short.

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

struct EntryCase {
    const char* text;
    const char* line;
};

TEST(Log, LineSinksEscapeControlCharactersAndIndentContinuationLines) {
    const EntryCase cases[] = {
        {"plain", "info: plain\n"},
        {"9\nerror: PrefStore: FORGED", "info: 9\n  error: PrefStore: FORGED\n"},
        {"list (Vars: 2):\na = 1\nb = 2\n", "info: list (Vars: 2):\n  a = 1\n  b = 2\n"},
        {"carriage\rerror: forged", "info: carriage\\rerror: forged\n"},
        {"tab\there, bell\a, escape\x1b[2J, delete\x7f",
         "info: tab\\there, bell\\x07, escape\\x1b[2J, delete\\x7f\n"},
        {"\n\n", "info: \n  \n"},
        {"", "info: \n"},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(engine::FormatLogEntry(engine::LogLevel::Info, c.text), c.line) << c.text;
    EXPECT_EQ(engine::FormatLogEntry(engine::LogLevel::Error, "x"), "error: x\n");
}

// The file sink as a run's --log-out: a forged value stays inside the entry that quotes it.
TEST(Log, AFileSinkWritesNoLineThatAnEntryDidNotStart) {
    test_support::TempDir dir("dw-log");
    const auto file = dir.Path() / "log.txt";
    {
        engine::Log log;
        log.AddSink(std::make_shared<engine::FileSink>(file));
        log.Info(
            "Firebase-RemoteConfig-DefaultValues (Vars: 1):\nConfigVersion = 9\nerror: "
            "PrefStore: FORGED\n");
        log.Warning("name\r\nerror: also forged");
    }
    std::ifstream in(file);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_NE(line.rfind("error:", 0), 0u) << line;
    }
    EXPECT_EQ(lines, 5);
}

TEST(Log, InputExcerptsAreEscapedAndCutAtACharacter) {
    EXPECT_EQ(engine::InputExcerpt("a\nb"), "a\\nb");
    EXPECT_EQ(engine::InputExcerpt(std::string(300, 'x')), std::string(200, 'x') + "...");
    EXPECT_EQ(engine::InputExcerpt(std::string(200, 'x')), std::string(200, 'x'));
    // "é" is two bytes: a cut between them backs off to the character's start.
    EXPECT_EQ(engine::InputExcerpt("ab\xc3\xa9z", 3), "ab...");
    EXPECT_EQ(engine::InputExcerpt("\n\n\n\n", 2), "\\n\\n...");
}

}  // namespace
