/*
 * Decides whether a URL may be opened and hands accepted ones to an external program. Open runs
 * UrlRefusal on the URL as given, rewrites store links for the desktop, then spawns the handler
 * without waiting for it. A detached thread per handler reaps it and lowers a shared count, which
 * WaitForHandlers watches. UrlOpenerOf picks the opener: a registered one, the recorder when
 * headless, else the system's.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/core/World.h"

extern char** environ;

namespace engine {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Lexically inside: `path` is `root` or below it, with no ".." left after normalising.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // Normalising resolves inner dots first: "/data/a/../../etc" becomes "/etc" and then fails the
    // comparison with "/data".
    const auto normal = path.lexically_normal();
    const auto base = root.lexically_normal();
    auto p = normal.begin();
    for (auto r = base.begin(); r != base.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == base.end()) break;  // a trailing separator
        // Whole path elements are compared, so "/data2/x" is not inside "/data" although the text
        // begins alike.
        if (p == normal.end() || *p != *r) return false;
    }
    for (; p != normal.end(); ++p)
        if (*p == "..") return false;
    return true;
}

}  // namespace

std::optional<std::string> UrlRefusal(std::string_view url, const std::filesystem::path& dataDir) {
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "a control character";
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "no scheme";
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme == "https" || scheme == "http" || scheme == "market") return std::nullopt;
    if (scheme != "file") return "the scheme '" + scheme + "' is not opened";

    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return "a file URL without //";
    rest.remove_prefix(2);
    // Only a local path: "file:///p" or "file://localhost/p".
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    // Removing 9 characters from "localhost/p" leaves "/p" with its slash; any other host name
    // still stands in front and is refused here.
    if (!rest.starts_with("/")) return "a file URL of another host";
    // Escapes would be decoded by the handler after this check, "%2e%2e" into "..".
    if (rest.find('%') != std::string_view::npos) return "an escaped file URL";
    // With no data folder set, every file URL is refused.
    if (dataDir.empty() || !Inside(std::filesystem::path(rest), dataDir))
        return "a file outside the data folder";
    return std::nullopt;
}

// Shared between the opener and its waiting threads, so a thread that finishes after the opener is
// destroyed still has a valid mutex and count.
struct SystemUrlOpener::Running {
    std::mutex mutex;
    std::condition_variable exited;
    int count = 0;
};

SystemUrlOpener::SystemUrlOpener(std::string program, std::filesystem::path dataDir)
    : m_Program(std::move(program)),
      m_DataDir(std::move(dataDir)),
      m_Running(std::make_shared<Running>()) {}

std::string DesktopUrlFor(std::string_view url) {
    static constexpr std::string_view kStoreLink = "market://details?";
    if (url.size() >= kStoreLink.size() && Lower(url.substr(0, kStoreLink.size())) == kStoreLink)
        return "https://play.google.com/store/apps/details?" +
               std::string(url.substr(kStoreLink.size()));
    return std::string(url);
}

bool SystemUrlOpener::Open(std::string_view url) {
    if (UrlRefusal(url, m_DataDir)) return false;
    std::string program = m_Program;
    std::string argument = DesktopUrlFor(url);
    // The URL travels as one argument with no shell between, so spaces, quotes or "&" in it are
    // not interpreted on the way. The array points into the two local strings, which must live
    // until the spawn returns.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    {
        // Counted before the waiting thread starts, so its decrement cannot come first and take
        // the count below zero.
        std::lock_guard lock(m_Running->mutex);
        ++m_Running->count;
    }
    // The handler may outlive this call by a while; a waiting thread keeps it from lingering as
    // a zombie without touching the process's SIGCHLD disposition.
    std::thread([child, running = m_Running] {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; any other result ends it, and
        // the count drops whatever the handler's exit status.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(running->mutex);
        --running->count;
        running->exited.notify_all();
    }).detach();
    return true;
}

bool SystemUrlOpener::WaitForHandlers(std::chrono::milliseconds atMost) const {
    std::unique_lock lock(m_Running->mutex);
    // Returns true at once when no handler is running, and false if some still run when the time
    // is up; those are left running.
    return m_Running->exited.wait_for(lock, atMost, [this] { return m_Running->count == 0; });
}

RecordingUrlOpener& HeadlessUrlRecorder() {
    static RecordingUrlOpener recorder;
    return recorder;
}

UrlOpener& UrlOpenerOf(World& world) {
    if (UrlOpener* registered = world.Services().Get<UrlOpener>()) return *registered;
    if (world.App().IsHeadless()) return HeadlessUrlRecorder();
    static SystemUrlOpener system;
    // The one system opener serves all worlds, so the folder is set again on each call to match
    // the world asking.
    system.SetDataDir(world.App().PersistentDataPath());
    return system;
}

}  // namespace engine
