#pragma once
// The engine's log: three levels, one switch, any number of sinks.
//
// Rules:
// - `SetEnabled(false)` drops every line of every level before it reaches any sink.
// - Sinks are called in the order they were added, on the thread that logs. The log itself is
//   safe to call from any thread; a sink must be safe for the threads that log to it.
// - Lines are passed without a trailing newline; sinks add their own framing.
// - Text is passed as given (a few lines the kit prints span several lines on purpose). Code
//   that logs text read from outside (content files, scripts) passes it through
//   EscapeControlCharacters, so that a newline inside a name cannot forge a line of its own.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

/// `text` with its control characters written as \n, \r, \t or \xNN.
std::string EscapeControlCharacters(std::string_view text);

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

/// Appends "<level>: <text>" lines to a file, flushed per line so a crash keeps what was said.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::filesystem::path& path);
    bool IsOpen() const { return m_Out.is_open(); }
    void Write(LogLevel level, std::string_view text) override;

private:
    std::ofstream m_Out;
    std::mutex m_Mutex;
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
