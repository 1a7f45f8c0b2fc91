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
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}
}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (!IsControl(c)) {
            out.push_back(c);
            continue;
        }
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
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 15]);
            }
        }
    }
    return out;
}

void StderrSink::Write(LogLevel level, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 10);
    line.append(LogLevelName(level)).append(": ").append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileSink::FileSink(const std::filesystem::path& path) : m_Out(path, std::ios::app) {}

void FileSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_Mutex);
    m_Out << LogLevelName(level) << ": " << text << '\n';
    m_Out.flush();
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_Mutex);
    m_Lines.push_back({level, std::string(text)});
}

std::vector<CaptureSink::Line> CaptureSink::Lines() const {
    std::lock_guard lock(m_Mutex);
    return m_Lines;
}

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
    std::erase(m_Sinks, sink);
}

}  // namespace engine
