#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "engine/core/World.h"

extern char** environ;

namespace engine {

bool SystemUrlOpener::Open(std::string_view url) {
    std::string program = m_Program;
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The handler may outlive this call by a while; a waiting thread keeps it from lingering as
    // a zombie without touching the process's SIGCHLD disposition.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

RecordingUrlOpener& HeadlessUrlRecorder() {
    static RecordingUrlOpener recorder;
    return recorder;
}

UrlOpener& UrlOpenerOf(World& world) {
    if (UrlOpener* registered = world.Services().Get<UrlOpener>()) return *registered;
    if (world.App().IsHeadless()) return HeadlessUrlRecorder();
    static SystemUrlOpener system;
    return system;
}

}  // namespace engine
