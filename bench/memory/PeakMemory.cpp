// peak_memory: runs a program and writes its peak resident memory, the way `bench/run` measures
// the game's. A process's peak (ru_maxrss) counts the memory it had before its exec too, so a
// child started by a large parent (Python, a test runner) reports that parent's size when its own
// is smaller. This launcher is small: what it reports is the program's own peak, or the
// launcher's few hundred kilobytes when the program needs less.
//
//   peak_memory OUT_FILE PROGRAM [ARGS...]
//
// writes "<peak KB> <exit code>" to OUT_FILE once the program ends, and exits with the program's
// exit code (125 when it could not be started).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory OUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "peak_memory: fork: %s\n", std::strerror(errno));
        return 125;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "peak_memory: cannot run '%s': %s\n", argv[2], std::strerror(errno));
        _exit(125);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "peak_memory: wait: %s\n", std::strerror(errno));
            return 125;
        }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out || std::fprintf(out, "%ld %d\n", usage.ru_maxrss, code) < 0 || std::fclose(out) != 0) {
        std::fprintf(stderr, "peak_memory: cannot write '%s'\n", argv[1]);
        return 125;
    }
    return code;
}
