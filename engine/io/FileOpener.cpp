#include "engine/io/FileOpener.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The content kinds name files inside the content folder; the others name their own folder.
std::string_view FolderWord(FileKind kind) {
    switch (kind) {
        case FileKind::Content:
        case FileKind::Sound:
        case FileKind::Video:
        case FileKind::Sprite:
            return "the content folder";
        default:
            return "its folder";
    }
}

std::string SystemError(int error) {
    return std::strerror(error);
}

std::string TooLarge(std::uintmax_t size, FileKind kind) {
    return "file too large (" + std::to_string(size) + " bytes, at most " +
           std::to_string(MaxFileBytes(kind)) + ")";
}

// Refuses a name that is not a relative path without '..' steps; the name to open when it is fine.
std::optional<fs::path> CheckedName(std::string_view relative, FileKind kind, std::string& error) {
    const std::string outside = "not a path inside " + std::string(FolderWord(kind));
    fs::path rel{std::string(relative)};
    if (relative.empty() || rel.has_root_path()) {
        error = outside;
        return std::nullopt;
    }
    for (const fs::path& step : rel)
        if (step == "..") {
            error = outside + " ('..' is not allowed)";
            return std::nullopt;
        }
    return rel;
}

/// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int Release() { return std::exchange(fd, -1); }
};

// The kernel walks `name` from the folder and refuses with EXDEV any step that would leave it
// (an absolute link, a link or '..' that leads out), in one call: no lookup or readlink per
// step, as resolving the whole path would take.
int OpenBeneath(int folder, const fs::path& name, std::uint64_t flags) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how));
}

// Where the walk from the folder cannot decide, the whole path is resolved instead: a kernel or
// a filter without openat2, and an absolute link, which may still lead inside the folder.
bool NeedsWholePath(int error) {
    return error == EXDEV || error == ENOSYS || error == EPERM;
}

std::optional<std::string> RegularWithin(const struct stat& st, FileKind kind) {
    if (!S_ISREG(st.st_mode)) return "cannot open the file (not a regular file)";
    if (static_cast<std::uintmax_t>(st.st_size) > MaxFileBytes(kind))
        return TooLarge(static_cast<std::uintmax_t>(st.st_size), kind);
    return std::nullopt;
}

enum class Look { Regular, Refused, NeedsWholePath };

// Opens the folder into `dir` and looks at `rel` in it through a handle that opens nothing, so
// that nothing but a regular file is ever opened: opening a device can act on it, opening a
// FIFO can wait for a writer.
Look LookBeneath(const fs::path& folder, const fs::path& rel, FileKind kind, Fd& dir,
                 struct stat& st, std::string& error) {
    dir.fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return Look::Refused;
    }
    Fd look(OpenBeneath(dir.fd, rel, O_PATH));
    if (look.fd < 0) {
        const int why = errno;
        if (NeedsWholePath(why)) return Look::NeedsWholePath;
        error = "cannot open the file (" + SystemError(why) + ")";
        return Look::Refused;
    }
    if (::fstat(look.fd, &st) != 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return Look::Refused;
    }
    if (auto refused = RegularWithin(st, kind)) {
        error = *refused;
        return Look::Refused;
    }
    return Look::Regular;
}

/// Opens `path` (resolved, free of links) if it is a regular file within the kind's size: the
/// descriptor and its size then, else -1 with `error` set.
int OpenResolved(const fs::path& path, FileKind kind, std::uint64_t& size, std::string& error);

}  // namespace

InputFile::InputFile(int fd, std::uint64_t size, fs::path path)
    : m_Fd(fd), m_Size(size), m_Path(std::move(path)) {}

InputFile::InputFile(InputFile&& other) noexcept
    : m_Fd(std::exchange(other.m_Fd, -1)), m_Size(other.m_Size), m_Path(std::move(other.m_Path)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (m_Fd >= 0) ::close(m_Fd);
        m_Fd = std::exchange(other.m_Fd, -1);
        m_Size = other.m_Size;
        m_Path = std::move(other.m_Path);
    }
    return *this;
}

InputFile::~InputFile() {
    if (m_Fd >= 0) ::close(m_Fd);
}

bool InputFile::ReadInto(std::uint64_t offset, void* buffer, std::size_t n) const {
    if (offset > m_Size || n > m_Size - offset) return false;
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::pread(m_Fd, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool InputFile::ReadAt(std::uint64_t offset, std::size_t n, std::string& out) const {
    if (offset > m_Size || n > m_Size - offset) return false;
    out.resize(n);
    return ReadInto(offset, out.data(), n);
}

std::optional<std::string> InputFile::ReadAll(std::string& error) const {
    std::string bytes;
    if (!ReadAt(0, static_cast<std::size_t>(m_Size), bytes)) {
        error = "cannot read the file (it changed while being read)";
        return std::nullopt;
    }
    return bytes;
}

namespace {

// The whole path, every link followed, and whether it still lies inside the folder.
std::optional<fs::path> ResolveWholePath(const fs::path& folder, const fs::path& rel, FileKind kind,
                                         std::string& error) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) {
        error = "cannot open the file (its folder: " + ec.message() + ")";
        return std::nullopt;
    }
    fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) {
        error = "cannot open the file (" + ec.message() + ")";
        return std::nullopt;
    }
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) {
        error = "not a path inside " + std::string(FolderWord(kind)) + " (a link leads out of it)";
        return std::nullopt;
    }
    return full;
}

int OpenResolved(const fs::path& path, FileKind kind, std::uint64_t& size, std::string& error) {
    // Looked at first, so that nothing but a regular file is ever opened: opening a device can
    // act on it, opening a FIFO can wait for a writer.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return -1;
    }
    if (auto refused = RegularWithin(before, kind)) {
        error = *refused;
        return -1;
    }
    // The resolved path holds no link, so a link put in its place since is refused, and a FIFO
    // put there does not block the open; the descriptor is checked again below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.fd < 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd.fd, &opened) != 0) {
        error = "cannot open the file (not a regular file)";
        return -1;
    }
    if (auto refused = RegularWithin(opened, kind)) {
        error = *refused;
        return -1;
    }
    size = static_cast<std::uint64_t>(opened.st_size);
    return fd.Release();
}

}  // namespace

std::optional<fs::path> ResolveInFolder(const fs::path& folder, std::string_view relative,
                                        FileKind kind, std::string& error) {
    const auto rel = CheckedName(relative, kind, error);
    if (!rel) return std::nullopt;
    // An existing file is found by the walk from the folder; the kernel names what it reached.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) {
        Fd found(OpenBeneath(dir.fd, *rel, O_PATH));
        if (found.fd >= 0) {
            std::error_code ec;
            fs::path reached = fs::read_symlink("/proc/self/fd/" + std::to_string(found.fd), ec);
            if (!ec && reached.is_absolute()) return reached;
        }
    }
    // A file not there yet, or a walk that cannot decide.
    return ResolveWholePath(folder, *rel, kind, error);
}

std::optional<InputFile> OpenInFolder(const fs::path& folder, std::string_view relative,
                                      FileKind kind, std::string& error) {
    const auto rel = CheckedName(relative, kind, error);
    if (!rel) return std::nullopt;
    auto wholePath = [&]() -> std::optional<InputFile> {
        const auto path = ResolveWholePath(folder, *rel, kind, error);
        if (!path) return std::nullopt;
        std::uint64_t size = 0;
        const int fd = OpenResolved(*path, kind, size, error);
        if (fd < 0) return std::nullopt;
        return InputFile(fd, size, *path);
    };
    Fd dir(-1);
    struct stat before {};
    switch (LookBeneath(folder, *rel, kind, dir, before, error)) {
        case Look::Refused:
            return std::nullopt;
        case Look::NeedsWholePath:
            return wholePath();
        case Look::Regular:
            break;
    }
    // The same walk again, opening without blocking; the descriptor must be the file looked at,
    // so that one swapped in between (for a FIFO, a device, another file) is refused.
    Fd fd(OpenBeneath(dir.fd, *rel, O_RDONLY | O_NOCTTY | O_NONBLOCK));
    if (fd.fd < 0) {
        const int why = errno;
        if (NeedsWholePath(why)) return wholePath();
        error = "cannot open the file (" + SystemError(why) + ")";
        return std::nullopt;
    }
    struct stat opened {};
    if (::fstat(fd.fd, &opened) != 0 || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        error = "cannot open the file (it was replaced while being opened)";
        return std::nullopt;
    }
    if (auto refused = RegularWithin(opened, kind)) {
        error = *refused;
        return std::nullopt;
    }
    return InputFile(fd.Release(), static_cast<std::uint64_t>(opened.st_size),
                     (folder / *rel).lexically_normal());
}

bool IsFileInFolder(const fs::path& folder, std::string_view relative, FileKind kind,
                    std::string& error) {
    const auto rel = CheckedName(relative, kind, error);
    if (!rel) return false;
    Fd dir(-1);
    struct stat st {};
    switch (LookBeneath(folder, *rel, kind, dir, st, error)) {
        case Look::Refused:
            return false;
        case Look::NeedsWholePath:
            break;
        case Look::Regular:
            return true;
    }
    const auto path = ResolveWholePath(folder, *rel, kind, error);
    if (!path) return false;
    if (::stat(path->c_str(), &st) != 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return false;
    }
    if (auto refused = RegularWithin(st, kind)) {
        error = *refused;
        return false;
    }
    return true;
}

std::optional<InputFile> OpenFile(const fs::path& file, FileKind kind, std::string& error) {
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        error = "cannot open the file (not a file name)";
        return std::nullopt;
    }
    return OpenInFolder(file.parent_path(), name, kind, error);
}

std::optional<std::string> ReadInFolder(const fs::path& folder, std::string_view relative,
                                        FileKind kind, std::string& error) {
    auto file = OpenInFolder(folder, relative, kind, error);
    if (!file) return std::nullopt;
    return file->ReadAll(error);
}

std::optional<std::string> ReadWholeFile(const fs::path& file, FileKind kind, std::string& error) {
    auto opened = OpenFile(file, kind, error);
    if (!opened) return std::nullopt;
    return opened->ReadAll(error);
}

}  // namespace engine
