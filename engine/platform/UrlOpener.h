#pragma once
// Opening a URL or a path with the desktop's handler, as a platform service.
//
// Rules:
// - The URL is handed to the handler program as one plain argument of a child process started
//   without a shell: no character in it is ever interpreted.
// - Headless runs record the request and open nothing (WorldUrlOpener picks that by default).
// - Open does not wait for the handler; it reports only whether the request could be handed on.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// False when the request could not be handed to the system.
    virtual bool Open(std::string_view url) = 0;
};

/// Keeps every request, opens nothing.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool Open(std::string_view url) override {
        m_Opened.emplace_back(url);
        return true;
    }
    const std::vector<std::string>& Opened() const { return m_Opened; }
    void Clear() { m_Opened.clear(); }

private:
    std::vector<std::string> m_Opened;
};

/// Starts `program url` (xdg-open by default, looked up on PATH) and reaps it in the background.
class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open") : m_Program(std::move(program)) {}
    bool Open(std::string_view url) override;

private:
    std::string m_Program;
};

/// The world's registered opener; without one, a process-wide recording opener in headless runs
/// and the system opener otherwise.
UrlOpener& UrlOpenerOf(World& world);
/// The process-wide recorder that UrlOpenerOf falls back to in headless runs.
RecordingUrlOpener& HeadlessUrlRecorder();

}  // namespace engine
