#pragma once
// Files the user asked the game to write (a log, an events log, a screenshot, a prebaked scene),
// written so that a failure is known: every write, flush and the close is checked.
//
// Rules:
// - WriteWholeFile writes, flushes and closes; false with the reason when any step failed. A
//   failed file is left as far as it got (a full disk cannot be undone). A file that holds
//   something worth keeping is replaced whole instead (engine/platform/FileReplace.h).
// - A LineFile writes line by line and flushes each line, so a crash keeps what was written. Its
//   first failure is kept and every later line is dropped, so the file holds a clean beginning
//   of what was said rather than lines with holes between them. Close reports that failure.
// - Safe to call from any thread; lines are serialised.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Replaces `file` with `bytes`; false with `error` set when it was not all written.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

class LineFile {
public:
    enum class Mode { Replace, Append };
    LineFile(const std::filesystem::path& path, Mode mode);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    /// False when the file could not be opened (Close says why).
    bool Opened() const { return m_Opened; }
    /// Writes `text` (which holds its own line ends) and flushes; false once anything failed.
    bool Write(std::string_view text);
    /// Closes the file; false with the first failure (of the open, a write, the flush or the
    /// close) in `error`. Later writes are dropped.
    bool Close(std::string& error);
    /// The first failure so far, if any.
    std::optional<std::string> Failure() const;

private:
    void Fail(int error);

    mutable std::mutex m_Mutex;
    std::FILE* m_File = nullptr;
    bool m_Opened = false;
    std::optional<std::string> m_Failure;
};

}  // namespace engine
