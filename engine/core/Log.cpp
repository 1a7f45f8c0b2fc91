/*
 * Turns log calls into framed text and hands them to the registered sinks. Log::Write passes on
 * the raw entry; the standard error and file sinks run it through FormatLogEntry, while
 * CaptureSink stores it unframed. Both escaping paths share AppendEscaped but differ on line
 * breaks, which EscapeControlCharacters escapes and FormatLogEntry keeps.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

namespace {

bool IsControl(char c) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and so be
    // taken for control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            unsigned char u = static_cast<unsigned char>(c);
            out += "\\x";
            // High half first: byte 0x1b gives digits 1 and b, so "\x1b".
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
}

constexpr std::string_view kContinuationIndent = "  ";

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text)
        if (IsControl(c))
            AppendEscaped(out, c);
        else
            out.push_back(c);
    return out;
}

std::string InputExcerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return EscapeControlCharacters(text);
    // text[cut] is the first byte dropped. With maxBytes 4 and "abc" plus a two-byte character,
    // text[4] is a continuation byte, so cut falls to 3. The limit counts bytes before escaping;
    // the result can be longer.
    size_t cut = maxBytes;
    // Back to the start of a UTF-8 character, so that the cut leaves no broken one behind.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return EscapeControlCharacters(text.substr(0, cut)) + "...";
}

std::string FormatLogEntry(LogLevel level, std::string_view text) {
    // Drops one line break only: "a\n\n" at Info becomes "info: a\n  \n".
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string line;
    line.reserve(text.size() + 16);
    line.append(LogLevelName(level)).append(": ");
    for (char c : text) {
        // Must come before IsControl, which is true for a line break as well.
        if (c == '\n')
            line.append("\n").append(kContinuationIndent);
        else if (IsControl(c))
            AppendEscaped(line, c);
        else
            line.push_back(c);
    }
    line.push_back('\n');
    return line;
}

void StderrSink::Write(LogLevel level, std::string_view text) {
    const std::string line = FormatLogEntry(level, text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileSink::FileSink(const std::filesystem::path& path, LineFile::Mode mode) : m_Out(path, mode) {}

void FileSink::Write(LogLevel level, std::string_view text) {
    m_Out.Write(FormatLogEntry(level, text));
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_Mutex);
    m_Lines.push_back({level, std::string(text)});
}

// Returns a copy, so the caller can walk it while other threads write.
std::vector<CaptureSink::Line> CaptureSink::Lines() const {
    std::lock_guard lock(m_Mutex);
    return m_Lines;
}

// An empty needle matches every line.
int CaptureSink::Count(std::string_view needle) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Lines.begin(), m_Lines.end(), [&](const Line& l) {
        return l.text.find(needle) != std::string::npos;
    }));
}

int CaptureSink::Count(LogLevel level) const {
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Lines.begin(), m_Lines.end(),
                                          [&](const Line& l) { return l.level == level; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Lines.clear();
}

void Log::Write(LogLevel level, std::string_view text) {
    if (!m_Enabled.load(std::memory_order_relaxed)) return;
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(m_Mutex);
        // Sinks run on this copy, outside the lock, so one may log or change the sink list without
        // deadlock. The shared pointers keep a sink alive if it is removed meanwhile; it may still
        // get this entry.
        sinks = m_Sinks;
    }
    for (auto& s : sinks)
        s->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(m_Mutex);
    m_Sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(m_Mutex);
    // Removes every occurrence of a sink added more than once; an unknown sink changes nothing.
    std::erase(m_Sinks, sink);
}

}  // namespace engine
