#pragma once
// The one way the game opens a file to read: content (scenes, templates, settings), sounds,
// videos, sprites, fonts, the remote-config document, scripts and the files it keeps in its data
// folder all come through here.
//
//   std::string error;
//   auto bytes = engine::ReadInFolder(contentDir, clip.File, engine::FileKind::Sound, error);
//   if (!bytes) log.Error("AudioClip: cannot read '" + InputExcerpt(clip.File) + "': " + error);
//
// Rules:
// - A file is named inside a folder. The name is relative, has no ".." step, and once every
//   symbolic link is followed it still lies inside the folder; a link inside the folder is
//   fine. A file named by a whole path (an option, a file in the data folder) is confined to the
//   folder it names.
// - Only a regular file is opened. The file is looked at before it is opened and opened without
//   blocking, then checked again on the open descriptor: a FIFO, a device or a socket is refused
//   without ever waiting on it, and so is a file swapped for one in between.
// - The name is walked from the folder by the kernel (openat2, RESOLVE_BENEATH), which refuses a
//   step out of the folder in the same call: no lookup per step of the whole path. An absolute
//   link, or a kernel without that call, has the whole path resolved instead, with the same
//   outcome.
// - Every kind of file has a size limit (MaxFileBytes); a larger file is refused before a byte
//   of it is read, and no read goes past the size the file had when it was opened.
// - A refusal is a reason in `error` (the caller writes the one line that names the file);
//   nothing throws.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class FileKind {
    Content,         // JSON scenes, templates, settings and asset files
    Sound,           // WAV
    Video,           // MP4
    Sprite,          // PNG
    Font,            // TrueType
    RemoteDocument,  // the remote-config values as a file
    Script,          // an input script
    DataFile,        // small files the game keeps in its data folder (the device identifier)
};

/// The largest file of `kind` that is read.
constexpr std::uintmax_t MaxFileBytes(FileKind kind) {
    constexpr std::uintmax_t KiB = 1024, MiB = 1024 * KiB;
    switch (kind) {
        case FileKind::Content:
        case FileKind::Sprite:
            return 16 * MiB;
        case FileKind::Sound:
        case FileKind::Font:
            return 32 * MiB;
        case FileKind::Video:
            return 64 * MiB;
        case FileKind::RemoteDocument:
            return 256 * KiB;
        case FileKind::Script:
            return 4 * MiB;
        case FileKind::DataFile:
            return 64 * KiB;
    }
    return 0;
}

/// A regular file open for reading, of at most its kind's size.
class InputFile {
public:
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    /// The size when opened; reads stop there.
    std::uint64_t Size() const { return m_Size; }
    /// The file: its folder and its name inside it.
    const std::filesystem::path& Path() const { return m_Path; }
    /// Exactly `n` bytes from `offset` into `out`; false when they are not all there.
    bool ReadAt(std::uint64_t offset, std::size_t n, std::string& out) const;
    /// The same into a buffer of at least `n` bytes. Safe from several threads at once.
    bool ReadInto(std::uint64_t offset, void* buffer, std::size_t n) const;
    /// The whole file; nothing with `error` set when it cannot be read.
    std::optional<std::string> ReadAll(std::string& error) const;

private:
    friend std::optional<InputFile> OpenInFolder(const std::filesystem::path&, std::string_view,
                                                 FileKind, std::string&);
    InputFile(int fd, std::uint64_t size, std::filesystem::path path);

    int m_Fd = -1;
    std::uint64_t m_Size = 0;
    std::filesystem::path m_Path;
};

/// Where `relative` leads inside `folder` with every link followed, or nothing with the reason.
std::optional<std::filesystem::path> ResolveInFolder(const std::filesystem::path& folder,
                                                     std::string_view relative, FileKind kind,
                                                     std::string& error);

/// Whether `relative` inside `folder` is a file OpenInFolder would open (it is looked at, not
/// opened); the reason in `error` when it is not.
bool IsFileInFolder(const std::filesystem::path& folder, std::string_view relative, FileKind kind,
                    std::string& error);

/// Opens `relative` inside `folder`.
std::optional<InputFile> OpenInFolder(const std::filesystem::path& folder,
                                      std::string_view relative, FileKind kind, std::string& error);
/// Opens a file named by a whole path, inside the folder the path names.
std::optional<InputFile> OpenFile(const std::filesystem::path& file, FileKind kind,
                                  std::string& error);

/// OpenInFolder and ReadAll.
std::optional<std::string> ReadInFolder(const std::filesystem::path& folder,
                                        std::string_view relative, FileKind kind,
                                        std::string& error);
/// OpenFile and ReadAll.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, FileKind kind,
                                         std::string& error);

}  // namespace engine
