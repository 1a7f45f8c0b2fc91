#pragma once
// A private folder per test: created under the system temp folder, removed with its contents on
// destruction. Unique across processes too, since ctest runs suites in parallel. Every suite that
// needs a folder of its own takes this one.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "tests/support/Files.h"

namespace test_support {

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "dw-test") {
        static std::atomic<int> counter{0};
        std::random_device entropy;
        m_Path = std::filesystem::temp_directory_path() /
                 (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter++) + "-" + std::to_string(entropy()));
        std::filesystem::create_directories(m_Path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& relative) const { return m_Path / relative; }
    /// Writes `bytes` to the file at `relative`, making the folders on the way.
    void Write(const std::string& relative, std::string_view bytes) const {
        WriteFile(m_Path / relative, bytes);
    }

private:
    std::filesystem::path m_Path;
};

}  // namespace test_support
