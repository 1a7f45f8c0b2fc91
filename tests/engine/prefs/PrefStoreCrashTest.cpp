// A writer killed with SIGKILL at an arbitrary moment must not lose any set that had returned.
//
// The child sets "k0", "k1", ... in order and, after each set returns, writes its index to a
// pipe. The parent reads a random number of those acknowledgements, kills the child, drains
// what was still in the pipe, and then opens the store itself. Because the pipe holds thousands
// of acknowledgements, the child is somewhere ahead of the parent when the signal lands, not at
// a point the parent chose.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {

using engine::PrefStore;

// Far more than the pipe can hold ahead of the parent, so the child is always killed mid-run.
constexpr std::int32_t kKeysPerRound = 1'000'000;

std::int32_t ValueFor(int round, std::int32_t index) {
    return round * 10'000'000 + index;
}

[[noreturn]] void RunWriter(const std::filesystem::path& dataDir, int round, int ackFd) {
    engine::Log log;
    auto sink = std::make_shared<engine::CaptureSink>();
    log.AddSink(sink);
    PrefStore store(dataDir, log);
    if (store.InMemory()) ::_exit(2);
    for (std::int32_t i = 0; i < kKeysPerRound; ++i) {
        store.SetInt("k" + std::to_string(i), ValueFor(round, i));
        // A set that logged an error was not stored; acknowledging it would be a lie.
        if (sink->Count(engine::LogLevel::Error) != 0) ::_exit(3);
        if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(4);
    }
    ::_exit(0);
}

// Reads one acknowledgement; false at end of pipe.
bool ReadAck(int fd, std::int32_t& index) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&index);
    while (got < sizeof index) {
        const ssize_t n = ::read(fd, bytes + got, sizeof index - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(PrefStoreCrashTest, KilledWriterLosesNoAcknowledgedSet) {
    prefs_test::TempDir dir;
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> acksBeforeKill(1, 5000);

    // The rounds share one folder, so each also reopens the store a killed writer left behind.
    for (int round = 1; round <= 5; ++round) {
        const int target = acksBeforeKill(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(target) +
                     " acknowledgements");

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            RunWriter(dir.Path(), round, fds[1]);
        }
        ::close(fds[1]);

        std::int32_t last = -1;
        std::int32_t index = 0;
        bool inOrder = true;
        while (last + 1 < target && ReadAck(fds[0], index)) {
            inOrder = inOrder && index == last + 1;
            last = index;
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        while (ReadAck(fds[0], index)) {
            inOrder = inOrder && index == last + 1;
            last = index;
        }
        ::close(fds[0]);

        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        ASSERT_TRUE(inOrder);
        ASSERT_GE(last + 1, target);

        engine::Log log;
        auto sink = std::make_shared<engine::CaptureSink>();
        log.AddSink(sink);
        PrefStore store(dir.Path(), log);
        EXPECT_FALSE(store.InMemory());
        EXPECT_EQ(sink->Count(engine::LogLevel::Error), 0) << "a killed writer's store was refused";

        std::int32_t lost = 0;
        std::string firstLost;
        for (std::int32_t i = 0; i <= last; ++i) {
            const std::string key = "k" + std::to_string(i);
            if (store.GetInt(key, -1) != ValueFor(round, i)) {
                if (lost++ == 0) firstLost = key;
            }
        }
        EXPECT_EQ(lost, 0) << "of " << last + 1 << " acknowledged sets; first: " << firstLost;
    }
}

}  // namespace
