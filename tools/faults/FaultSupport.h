#pragma once
// Shared by the fault checks: starting the game as a child process, reading what a run left in
// its data folder (the store, read directly with SQLite, and the --log-out file), and the
// command-line flags every check takes.
//
// The checks read the store file themselves instead of through the engine's store, so that a
// fault in the store cannot hide itself.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace faults {

namespace fs = std::filesystem;

/// --name value pairs and bare --flags.
class Args {
public:
    Args(int argc, char** argv) {
        for (int i = 1; i < argc; ++i) {
            std::string name = argv[i];
            if (name.rfind("--", 0) != 0) {
                m_Bad = name;
                continue;
            }
            name.erase(0, 2);
            if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0)
                m_Values[name] = argv[++i];
            else
                m_Values[name] = "";
        }
    }
    std::string Text(const std::string& name, const std::string& fallback) const {
        auto it = m_Values.find(name);
        return it == m_Values.end() ? fallback : it->second;
    }
    long Number(const std::string& name, long fallback) const {
        auto it = m_Values.find(name);
        return it == m_Values.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
    }
    bool Has(const std::string& name) const { return m_Values.count(name) != 0; }
    const std::string& Bad() const { return m_Bad; }

private:
    std::map<std::string, std::string> m_Values;
    std::string m_Bad;
};

/// A fresh folder under the system's temporary folder, removed at the end unless kept.
class Scratch {
public:
    explicit Scratch(const std::string& name) {
        std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) m_Path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!m_Keep && !m_Path.empty()) fs::remove_all(m_Path, ec);
    }
    const fs::path& Path() const { return m_Path; }
    void Keep() { m_Keep = true; }

private:
    fs::path m_Path;
    bool m_Keep = false;
};

/// One started game: stdout and stderr go to files.
struct Child {
    pid_t pid = -1;
    fs::path out, err;
};

inline Child Start(const std::vector<std::string>& argv, const fs::path& outputs) {
    Child child;
    child.out = outputs.string() + ".out";
    child.err = outputs.string() + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

/// How a child ended: an exit code, or -signal.
inline int Wait(const Child& child) {
    int status = 0;
    if (child.pid <= 0 || ::waitpid(child.pid, &status, 0) != child.pid) return -1000;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

/// Waits up to `limit`; kills the child with SIGKILL when it is not done by then.
inline int WaitAtMost(const Child& child, std::chrono::milliseconds limit, bool& timedOut) {
    timedOut = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    timedOut = true;
    ::kill(child.pid, SIGKILL);
    return Wait(child);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Lines of a --log-out file at one level ("error: ..." gives "error").
inline std::vector<std::string> LogLines(const fs::path& log, std::string_view level) {
    std::vector<std::string> found;
    const std::string prefix = std::string(level) + ": ";
    for (auto& line : Lines(ReadFile(log)))
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
}

/// The int stored under `key` in `<dataDir>/prefs.sqlite` (an int of kind and type), read
/// without the game's store.
inline std::optional<long long> StoredInt(const fs::path& dataDir, const char* key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    const fs::path file = dataDir / "prefs.sqlite";
    if (fs::exists(file) &&
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND kind = 'int'", -1,
                               &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
                value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

/// The headless game with a data folder and a log file, plus `extra`.
inline std::vector<std::string> GameArgs(const std::string& binary, const fs::path& dataDir,
                                         const fs::path& log, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {binary,           "--headless", "--data-dir",
                                     dataDir.string(), "--log-out",  log.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

/// Prints a line and counts it as a failure.
class Report {
public:
    void Fail(const std::string& what) {
        std::printf("FAIL: %s\n", what.c_str());
        std::fflush(stdout);
        ++m_Failures;
    }
    int Failures() const { return m_Failures; }

private:
    int m_Failures = 0;
};

}  // namespace faults
