#pragma once
// The window's answer to a scene that could not be loaded after the run began (the loading
// scene's background load of the game): instead of a frozen loading bar or an empty frame, a
// screen that says the game could not start, shows the error line that named the file, and asks
// the player to close the window. Headless runs end on such a failure instead (Runner.cpp).

#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {
class World;
}

/// Remembers the last error line the world logged: the one that names the failed file.
class LastErrorLine final : public engine::LogSink {
public:
    void Write(engine::LogLevel level, std::string_view text) override;
    std::string Text() const;

private:
    mutable std::mutex m_Mutex;
    std::string m_Text;
};

/// Replaces what the active scene holds with the message. `errorLine` is broken into lines that
/// fit the screen.
void ShowLoadFailure(engine::World& world, const std::string& scene, const std::string& errorLine);
