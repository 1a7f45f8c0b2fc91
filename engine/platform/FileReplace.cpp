/*
 * Writes bytes to a side file, forces them to disk and renames that file over the target.
 * ReplaceFileWhole runs the full sequence, while CommitFile serves a copy already written by other
 * means and syncs it first. Both end in RenameOver, which expects synced data: renaming earlier
 * could leave the new name on incomplete contents after a crash.
 */
#include "engine/platform/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must run before any other system call can change it.
std::string Why(const std::string& what, const fs::path& path) {
    return "cannot " + what + " " + path.string() + ": " + std::strerror(errno);
}

bool SyncPath(const fs::path& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = Why("open", path);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // The message is built before close, which may overwrite errno.
    if (!synced) error = Why("sync", path);
    ::close(fd);
    return synced;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

fs::path PartFileOf(const fs::path& target) {
    fs::path part = target;
    part += ".part";
    return part;
}

bool WriteFileSynced(const fs::path& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Why("create", path);
        return false;
    }
    const char* data = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    // A write may take only part of the data: if 4 of 10 bytes go, the next round starts 4 further
    // on with 6 left.
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for the message.
            if (n == 0) errno = ENOSPC;
            error = Why("write", path);
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        error = Why("sync", path);
        ok = false;
    }
    // The descriptor is closed even after a failure, but a close error is reported only if nothing
    // failed earlier, keeping the first cause.
    if (::close(fd) != 0 && ok) {
        error = Why("close", path);
        ok = false;
    }
    return ok;
}

bool CommitFile(const fs::path& written, const fs::path& target, std::string& error) {
    if (!SyncPath(written, O_RDONLY, error)) {
        RemoveQuietly(written);
        return false;
    }
    return RenameOver(written, target, error);
}

bool RenameOver(const fs::path& synced, const fs::path& target, std::string& error) {
    if (::rename(synced.c_str(), target.c_str()) != 0) {
        error = Why("rename to", target);
        RemoveQuietly(synced);
        return false;
    }
    // The rename lasts only once the folder's entry is on disk too.
    fs::path folder = target.parent_path();
    // A bare file name has an empty parent path, which open would reject.
    if (folder.empty()) folder = ".";
    std::string ignored;
    // A failure here is not reported: the target already holds the new file, so false would
    // wrongly say it was unchanged.
    SyncPath(folder, O_RDONLY | O_DIRECTORY, ignored);
    return true;
}

bool ReplaceFileWhole(const fs::path& target, std::string_view bytes, std::string& error) {
    const fs::path part = PartFileOf(target);
    if (!WriteFileSynced(part, bytes, error)) {
        // WriteFileSynced leaves a partial file behind when it fails, so its caller removes it.
        RemoveQuietly(part);
        return false;
    }
    return RenameOver(part, target, error);
}

}  // namespace engine
