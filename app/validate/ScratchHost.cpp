/*
 * Gives a check its own game host, data folder and kept log. Members are destroyed in reverse
 * order, so the host is gone before its folder is removed.
 */
#include "app/validate/ScratchHost.h"

#include <unistd.h>

#include <atomic>
#include <random>

#include "app/ContentValidator.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    m_Path = fs::temp_directory_path() /
             ("discwalk-validate-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
              "-" + std::to_string(std::random_device{}()));
    fs::create_directories(m_Path);
}

TempFolder::~TempFolder() {
    // With an error_code a failed removal is passed over instead of thrown; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    if (!m_Path.empty()) fs::remove_all(m_Path, ec);
}

ScratchHost::ScratchHost(const ValidationOptions& o)
    : log(std::make_shared<engine::CaptureSink>()) {
    HostSettings s;
    s.contentDir = o.contentDir;
    s.dataDir = folder.Path();
    s.seed = o.seed;
    s.sinks.push_back(log);
    host = std::make_unique<GameHost>(s);
}

std::vector<std::string> ScratchHost::Errors() const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
        if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    return out;
}
