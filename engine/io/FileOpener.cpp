#include "engine/io/FileOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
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

std::optional<fs::path> ResolveInFolder(const fs::path& folder, std::string_view relative,
                                        FileKind kind, std::string& error) {
    const std::string outside = "not a path inside " + std::string(FolderWord(kind));
    const fs::path rel{std::string(relative)};
    if (relative.empty() || rel.has_root_path()) {
        error = outside;
        return std::nullopt;
    }
    for (const fs::path& step : rel)
        if (step == "..") {
            error = outside + " ('..' is not allowed)";
            return std::nullopt;
        }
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
        error = outside + " (a link leads out of it)";
        return std::nullopt;
    }
    return full;
}

std::optional<InputFile> OpenInFolder(const fs::path& folder, std::string_view relative,
                                      FileKind kind, std::string& error) {
    const auto path = ResolveInFolder(folder, relative, kind, error);
    if (!path) return std::nullopt;
    // Looked at first, so that nothing but a regular file is ever opened: opening a device can
    // act on it, opening a FIFO can wait for a writer.
    struct stat before {};
    if (::stat(path->c_str(), &before) != 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return std::nullopt;
    }
    if (!S_ISREG(before.st_mode)) {
        error = "cannot open the file (not a regular file)";
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(before.st_size) > MaxFileBytes(kind)) {
        error = TooLarge(static_cast<std::uintmax_t>(before.st_size), kind);
        return std::nullopt;
    }
    // The resolved path holds no link, so a link put in its place since is refused, and a FIFO
    // put there does not block the open; the descriptor is checked again below.
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        error = "cannot open the file (" + SystemError(errno) + ")";
        return std::nullopt;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        error = "cannot open the file (not a regular file)";
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(opened.st_size) > MaxFileBytes(kind)) {
        ::close(fd);
        error = TooLarge(static_cast<std::uintmax_t>(opened.st_size), kind);
        return std::nullopt;
    }
    return InputFile(fd, static_cast<std::uint64_t>(opened.st_size), *path);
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
