#pragma once
// Opening a URL or a path with the desktop's handler, as a platform service.
//
// Rules:
// - The URL is handed to the handler program as one plain argument of a child process started
//   without a shell: no character in it is ever interpreted.
// - The system opener opens only what the game has reason to open (UrlRefusal): http, https
//   and market URLs, and file URLs of paths inside the data folder. Every such URL starts with
//   its scheme, so the argument can never be taken for an option of the handler. (xdg-open
//   takes no "--" and fails on one, so none is passed.)
// - A desktop has no handler for store links: the system opener opens the store's web page for
//   "market://details?id=X" instead (DesktopUrlFor). The game still asks for, logs and reports
//   the market link.
// - Headless runs record the request as asked and open nothing (UrlOpenerOf picks that by
//   default).
// - Open does not wait for the handler; it reports only whether the request could be handed on.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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

/// Why the system opener refuses `url`, or nothing when it may open it. A file URL must name an
/// absolute path inside `dataDir` (an empty `dataDir` allows none).
std::optional<std::string> UrlRefusal(std::string_view url, const std::filesystem::path& dataDir);

/// The URL a desktop hands its handler for `url`: a store link "market://details?<query>"
/// becomes "https://play.google.com/store/apps/details?<query>"; any other URL stays.
std::string DesktopUrlFor(std::string_view url);

/// Starts `program url` (xdg-open by default, looked up on PATH) with the DesktopUrlFor form of
/// the URL and reaps it in the background; a URL that UrlRefusal refuses is not handed on.
class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open", std::filesystem::path dataDir = {});
    bool Open(std::string_view url) override;
    void SetDataDir(std::filesystem::path dataDir) { m_DataDir = std::move(dataDir); }
    /// Waits until every handler this opener started has exited, so that a test can read what
    /// they did, and what they did not, without guessing how long they take; false if some are
    /// still running after `atMost`. The game never waits.
    bool WaitForHandlers(std::chrono::milliseconds atMost) const;

private:
    struct Running;  // the handlers still running, shared with the threads that reap them

    std::string m_Program;
    std::filesystem::path m_DataDir;
    std::shared_ptr<Running> m_Running;
};

/// The world's registered opener; without one, a process-wide recording opener in headless runs
/// and the system opener otherwise.
UrlOpener& UrlOpenerOf(World& world);
/// The process-wide recorder that UrlOpenerOf falls back to in headless runs.
RecordingUrlOpener& HeadlessUrlRecorder();

}  // namespace engine
