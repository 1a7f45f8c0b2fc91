#pragma once
// Shared by the app suites: a private data folder per test and a host over the shipped content.

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameHost.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace app_test {

/// A private folder, with a join for the files of a test.
class TempDir : public test_support::TempDir {
public:
    TempDir() : test_support::TempDir("dw-app") {}
    std::filesystem::path operator/(const std::string& name) const { return Path() / name; }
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
