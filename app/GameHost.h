#pragma once
// GameHost: one world set up the way the game runs in it: every type registered, the content
// loader, the preference store in the data folder, input, the interface's pointer dispatch, the
// physics and tween systems. The runner, the content validator, the benchmarks and the app tests
// all build their worlds through it, so they all play the same game.
//
// Everything but the world itself is a service the world owns; the host only keeps the world.
// The analytics clients are the desktop ones, writing to the events log when one is asked for;
// with `deliverEvents`, a service the settings asset gives keys for also gets its events
// (engine/services/delivery). The remote-config client is started when a source is named.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
class Input;
class PrefStore;
class SceneLoader;
class UiEventSystem;
}  // namespace engine

struct HostSettings {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;
    uint32_t seed = 0;
    bool editor = false;
    /// No window: links the game opens are recorded, not handed to the system's opener.
    bool headless = true;
    /// Added to the world's log before anything logs.
    std::vector<std::shared_ptr<engine::LogSink>> sinks;
    /// The events log (every call reaching an analytics client); none when empty.
    std::filesystem::path eventsOut;
    /// The events log opened by whoever asked for it, to close after the world; else the host
    /// opens `eventsOut` itself.
    std::shared_ptr<engine::LineFile> eventsFile;
    /// Sends the analytics calls to the services the settings asset has keys for. The runner
    /// does; the hosts of the validator, benchmarks and tests leave it off.
    bool deliverEvents = false;
    /// The remote-config source (a file or an http(s) URL); when unset, the settings asset's
    /// RemoteSettings.RemoteConfigSource, relative to the content folder. Empty: no client.
    std::optional<std::string> remoteConfig;
};

class GameHost {
public:
    /// The data folder must exist.
    explicit GameHost(const HostSettings& settings);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    engine::World& World() { return *m_World; }
    engine::Input& Input() { return *m_Input; }
    engine::UiEventSystem& Ui() { return *m_Ui; }
    engine::PrefStore& Prefs() { return *m_Prefs; }
    engine::SceneLoader& Loader() { return *m_Loader; }
    /// What the remote-config client reads (a file path or a URL, as it was handed to it); empty
    /// when there is no client.
    const std::string& RemoteConfigSource() const { return m_RemoteConfigSource; }

    /// Loads a scene at once; false (after the loader's error line) when it failed.
    bool LoadScene(const std::string& name);
    void Step(engine::Ticks frame) { m_World->Step(frame); }
    /// The application's quit hooks, once; the destructor runs them if nobody did. Kit state
    /// that lives for the process (kept-object keys) is forgotten there, so the next world of
    /// the same process starts clean.
    void NotifyQuit();

private:
    void AddServiceClients(const HostSettings& settings);

    std::unique_ptr<engine::World> m_World;
    engine::Input* m_Input = nullptr;
    engine::UiEventSystem* m_Ui = nullptr;
    engine::PrefStore* m_Prefs = nullptr;
    engine::SceneLoader* m_Loader = nullptr;
    std::string m_RemoteConfigSource;
    bool m_QuitNotified = false;
};

/// The folder the build's content was taken from (DISCWALK_CONTENT overrides it).
std::filesystem::path DefaultContentDir();
/// $XDG_DATA_HOME/discwalk when that is an absolute path, else ~/.local/share/discwalk; empty
/// when neither can be used.
std::filesystem::path DefaultDataDir();
/// Registers every component and asset type the game's content uses.
void RegisterAllTypes(engine::TypeRegistry& types);
