#pragma once
// Shared by the app suites: a private data folder per test and a host over the shipped content.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/GameHost.h"
#include "engine/core/Log.h"

namespace app_test {

/// A new folder under the system temp folder, removed with its contents on destruction.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        m_Path = std::filesystem::temp_directory_path() /
                 ("dw-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_Path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

/// A host on the shipped content in its own data folder, its log captured.
struct HostRig {
    explicit HostRig(uint32_t seed = 0) : log(std::make_shared<engine::CaptureSink>()) {
        HostSettings s;
        s.contentDir = DW_CONTENT_DIR;
        s.dataDir = data.Path();
        s.seed = seed;
        s.sinks.push_back(log);
        host = std::make_unique<GameHost>(s);
    }
    TempDir data;
    std::shared_ptr<engine::CaptureSink> log;
    std::unique_ptr<GameHost> host;
};

}  // namespace app_test
