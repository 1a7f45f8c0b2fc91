#pragma once
// Shared by the app suites: a host over the shipped content in a private data folder.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "app/run/FrameClock.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace app_test {

using test_support::TempDir;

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

/// A window's wall clock without the waiting: frames of 1/60 s, up to a millisecond more or less
/// each time, the same sequence in every run.
class JitteryClock final : public FrameClock {
public:
    engine::Ticks NextFrame() override {
        m_State = m_State * 6364136223846793005ull + 1442695040888963407ull;
        return 16'666'667 + static_cast<engine::Ticks>((m_State >> 33) % 2'000'001) - 1'000'000;
    }

private:
    uint64_t m_State = 12345;
};

/// A copy of the shipped content in `dir`/`name` with the first `from` of one file replaced by
/// `to` (a test failure when `from` is not there).
inline std::filesystem::path DamagedContent(const TempDir& dir, const std::string& name,
                                            const std::string& file, const std::string& from,
                                            const std::string& to) {
    const auto content = dir / name;
    std::filesystem::copy(DW_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    std::string text;
    {
        std::ifstream in(content / file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " is not in " << file;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(content / file, std::ios::binary | std::ios::trunc) << text;
    return content;
}

/// Sets or clears environment variables for one scope.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [name, value] : vars) {
            const char* old = std::getenv(name);
            m_Saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (auto& [name, value] : m_Saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

/// A log with its wall-clock stamps (the installation date, "2026-12-24 21:58:36") blanked: two
/// runs of one seed and script log the same text apart from those.
/// (A plain scan: GCC 12 reports a false maybe-uninitialized inside std::regex under the
/// sanitizers.)
inline std::string WithoutClockTimes(const std::string& log) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    auto matches = [&](size_t at) {
        for (size_t i = 0; i < kShape.size(); ++i) {
            const char c = log[at + i];
            const bool digit = c >= '0' && c <= '9';
            if (kShape[i] == 'd' ? !digit : c != kShape[i]) return false;
        }
        return true;
    };
    std::string out;
    out.reserve(log.size());
    size_t i = 0;
    while (i < log.size()) {
        if (i + kShape.size() <= log.size() && matches(i)) {
            out += "<time>";
            i += kShape.size();
        } else {
            out += log[i++];
        }
    }
    return out;
}

}  // namespace app_test
