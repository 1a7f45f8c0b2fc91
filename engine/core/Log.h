#pragma once
// The engine's log: three levels, one switch, any number of sinks.
//
// Rules:
// - `SetEnabled(false)` drops every line of every level before it reaches any sink.
// - Sinks are called in the order they were added, on the thread that logs. The log itself is
//   safe to call from any thread; a sink must be safe for the threads that log to it.
// - Entries are passed to sinks as given, without a trailing newline; sinks add their own framing.
//   An entry may span several lines on purpose (the remote-config defaults list does).
// - The sinks that write lines (standard error, a file) frame each entry with FormatLogEntry:
//   every control character but the line break is escaped, and each continuation line is
//   indented by two spaces. Whatever an entry holds, only its first line starts with a level, so
//   no text from outside can forge an entry of its own.
// - An error line that quotes outside input (a content path, a remote value, a file name) quotes
//   InputExcerpt of it: escaped, line breaks included, and cut to about 200 characters.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/OutputFile.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

/// `text` with its control characters written as \n, \r, \t or \xNN.
std::string EscapeControlCharacters(std::string_view text);

inline constexpr size_t kInputExcerptChars = 200;

/// Outside input as an error line quotes it: the first `maxBytes` bytes (cut at a character
/// boundary, "..." added when cut) with every control character escaped.
std::string InputExcerpt(std::string_view text, size_t maxBytes = kInputExcerptChars);

/// "<level>: <text>" and a newline: control characters other than line breaks escaped, each line
/// after the first indented by two spaces, a line break at the very end dropped.
std::string FormatLogEntry(LogLevel level, std::string_view text);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

/// Writes "<level>: <text>" lines to standard error.
class StderrSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

/// Writes "<level>: <text>" lines to a file, flushed per line so a crash keeps what was said.
/// A write that fails (a full disk) stops the file there; Close reports it.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::filesystem::path& path,
                      LineFile::Mode mode = LineFile::Mode::Append);
    bool IsOpen() const { return m_Out.Opened(); }
    void Write(LogLevel level, std::string_view text) override;
    /// Closes the file; false with the first failure in `error`.
    bool Close(std::string& error) { return m_Out.Close(error); }

private:
    LineFile m_Out;
};

/// Keeps every line in memory; for tests.
class CaptureSink final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view text) override;
    std::vector<Line> Lines() const;
    /// Lines whose text contains `needle`.
    int Count(std::string_view needle) const;
    int Count(LogLevel level) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<Line> m_Lines;
};

class Log {
public:
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    void AddSink(std::shared_ptr<LogSink> sink);
    /// Stops `sink` (a listener that keeps lines for a while: live tuning's checks, a replay's
    /// notes).
    void RemoveSink(const std::shared_ptr<LogSink>& sink);

private:
    std::atomic<bool> m_Enabled{true};
    mutable std::mutex m_Mutex;
    std::vector<std::shared_ptr<LogSink>> m_Sinks;
};

}  // namespace engine
