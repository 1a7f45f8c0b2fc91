/*
 * Checks and renames a database file and its two companions as one set. Both public functions
 * judge paths without following links, and both build the companions' names by appending a suffix
 * to the whole file name. The move first finds a name free for all three, then renames the main
 * file, then the companions, so a refused first rename leaves the set as it was.
 */
#include "engine/platform/DatabaseFiles.h"

#include <array>
#include <ctime>
#include <string_view>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> kSiblings = {"-wal", "-shm"};

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return text.data();
}

// A dangling link counts as existing, and so does a path whose status cannot be read; only a
// definite "not found" frees a name.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

}  // namespace

std::optional<std::string> NotAPlainDatabaseFile(const fs::path& file) {
    std::vector<fs::path> paths = {file};
    for (auto suffix : kSiblings)
        paths.push_back(WithSuffix(file, suffix));
    for (const auto& path : paths) {
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(path, ec).type();
        // A missing file passes, since a database may not exist yet or may have no companions.
        if (type == fs::file_type::not_found || type == fs::file_type::regular) continue;
        const char* what = type == fs::file_type::symlink     ? "a symbolic link"
                           : type == fs::file_type::directory ? "a directory"
                                                              : "a special file";
        return Quoted(path) + " is " + what + ", not a plain file";
    }
    return std::nullopt;
}

std::optional<fs::path> MoveDatabaseAside(const fs::path& file, std::string& error) {
    // The stamp counts whole seconds, so a second move within one second finds the name taken and
    // gets "-2".
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    fs::path target;
    for (int n = 1; n < 10000 && target.empty(); ++n) {
        fs::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = Exists(candidate);
        // The companions' names must be free as well, because rename replaces an existing file
        // without asking.
        for (auto suffix : kSiblings)
            taken = taken || Exists(WithSuffix(candidate, suffix));
        if (!taken) target = std::move(candidate);
    }
    if (target.empty()) {
        error = "no free name next to it";
        return std::nullopt;
    }

    std::error_code ec;
    // The main file may be gone while a companion remains; the companion is still moved and the
    // target name returned.
    if (Exists(file)) {
        fs::rename(file, target, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
    }
    for (auto suffix : kSiblings) {
        const auto sibling = WithSuffix(file, suffix);
        if (!Exists(sibling)) continue;
        fs::rename(sibling, WithSuffix(target, suffix), ec);
        if (!ec) continue;
        std::error_code removeError;
        fs::remove_all(sibling, removeError);
        if (removeError) {
            // The reason given is that of the failed rename, not of the failed removal.
            error = Quoted(sibling) + ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

}  // namespace engine
