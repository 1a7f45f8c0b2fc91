#pragma once
// FIFOs for the tests of readers that must never wait on one: a FIFO opened for reading blocks
// until a writer comes, so a reader that opens it hangs. RunsWithoutAWriter runs such a reader
// with a deadline; when it is still waiting then, a writer is opened and closed so that the
// reader returns, and the result is false: the test fails instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

namespace test_support {

inline bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

/// True when `read` returned within a few seconds although nobody writes to `fifo`.
inline bool RunsWithoutAWriter(const std::filesystem::path& fifo,
                               const std::function<void()>& read) {
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Opening the write end lets a reader blocked in open() through; closing it ends its read.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    done.wait();
    return false;
}

}  // namespace test_support
