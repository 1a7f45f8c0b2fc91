/*
 * Decides whether a run draws and, if so, swaps the process for the drawing build beside the
 * running executable.
 */
#include "app/GlLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool RunDraws(const RunOptions& o) {
    if (o.validateContent) return false;
    // A headless run draws only when screenshots were asked for, display or not.
    return o.headless ? !o.screenshots.empty() : HasDisplay();
}

int RunInGlBuild(char** argv) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // If /proc cannot be read, the folder comes from argv[0]; execv does not search PATH.
    fs::path gl = (ec ? fs::path(argv[0]).parent_path() : self.parent_path()) / "discwalk-gl";
    ::execv(gl.c_str(), argv);
    std::fprintf(stderr, "discwalk: cannot start '%s' to draw: %s\n", gl.c_str(),
                 std::strerror(errno));
    return 1;
}
