#pragma once
// A device for the progress and remote-config suites: a private data folder and a settable wall
// clock that outlive any number of app starts. Each Launch is one start: a fresh TestWorld with
// its preference store over the same folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/WallClock.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace device_test {

using TempDir = test_support::TempDir;

/// One start of the app: a TestWorld on the device's data folder and clock. Builds nothing
/// itself; the test adds the managers it needs.
class Launch : public test_support::TestWorld {
public:
    Launch(const std::filesystem::path& dataDir, engine::WallClock& clock)
        : TestWorld({.dataDir = dataDir}) {
        Prefs();
        world.Services().Set<engine::WallClock>(&clock);
    }

    /// A new active object carrying a T; its creation hooks (OnAwakeEvent) run at once.
    template <class T>
    T* Add(const std::string& name = "Manager") {
        return world.CreateObject(name)->AddComponent<T>();
    }

    engine::World& World() { return world; }
    engine::CaptureSink& Log() { return *log; }
    std::vector<std::string> LogTexts() const { return Texts(); }
    int ErrorCount() const { return log->Count(engine::LogLevel::Error); }
};

inline engine::LocalDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return engine::MakeLocalDateTime(y, mo, d, h, mi, s);
}

class DeviceFixture : public ::testing::Test {
protected:
    /// Starts the app: the previous launch, if any, ends first.
    Launch& Start() {
        m_Launch.reset();
        m_Launch = std::make_unique<Launch>(m_Dir.Path(), m_Clock);
        return *m_Launch;
    }
    void Stop() { m_Launch.reset(); }

    TempDir m_Dir;
    engine::ManualWallClock m_Clock{At(2024, 3, 5, 17, 9, 44)};
    std::unique_ptr<Launch> m_Launch;
};

}  // namespace device_test
