#pragma once
// A device for the progress and remote-config suites: a private data folder and a settable wall
// clock that outlive any number of app starts. Each Launch is one start: a fresh world and
// preference store over the same folder, with its log captured.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/WallClock.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

namespace device_test {

using TempDir = test_support::TempDir;

/// One start of the app. Builds nothing itself; the test adds the managers it needs.
class Launch {
public:
    Launch(const std::filesystem::path& dataDir, engine::WallClock& clock)
        : m_Prefs(dataDir, Captured(m_World, m_Sink)) {
        m_World.App().SetPersistentDataPath(dataDir);
        m_World.Services().Set<engine::PrefStore>(&m_Prefs);
        m_World.Services().Set<engine::WallClock>(&clock);
    }
    // The store closes before the world's objects are torn down; a teardown that still wrote
    // would log a skipped write instead of touching a closed store.
    ~Launch() { m_World.Services().Set<engine::PrefStore>(nullptr); }

    /// A new active object carrying a T; its creation hooks (OnAwakeEvent) run at once.
    template <class T>
    T* Add(const std::string& name = "Manager") {
        return m_World.CreateObject(name)->AddComponent<T>();
    }

    engine::World& World() { return m_World; }
    engine::PrefStore& Prefs() { return m_Prefs; }
    engine::CaptureSink& Log() { return *m_Sink; }
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> out;
        for (const auto& line : m_Sink->Lines())
            out.push_back(line.text);
        return out;
    }
    int ErrorCount() const { return m_Sink->Count(engine::LogLevel::Error); }

private:
    // The capture goes on before the store opens, so that its own lines are seen too.
    static engine::Log& Captured(engine::World& world,
                                 const std::shared_ptr<engine::CaptureSink>& sink) {
        world.GetLog().AddSink(sink);
        return world.GetLog();
    }

    std::shared_ptr<engine::CaptureSink> m_Sink = std::make_shared<engine::CaptureSink>();
    engine::World m_World;
    engine::PrefStore m_Prefs;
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
