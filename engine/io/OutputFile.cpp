#include "engine/io/OutputFile.h"

#include <cerrno>
#include <cstring>

namespace engine {

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    LineFile out(file, LineFile::Mode::Replace);
    out.Write(bytes);
    return out.Close(error);
}

LineFile::LineFile(const std::filesystem::path& path, Mode mode)
    : m_File(std::fopen(path.c_str(), mode == Mode::Replace ? "wbe" : "abe")) {
    m_Opened = m_File != nullptr;
    if (!m_File) Fail(errno);
}

LineFile::~LineFile() {
    std::string ignored;
    Close(ignored);
}

void LineFile::Fail(int error) {
    if (!m_Failure) m_Failure = error ? std::strerror(error) : "the write did not complete";
}

bool LineFile::Write(std::string_view text) {
    std::lock_guard lock(m_Mutex);
    if (!m_File || m_Failure) return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_File) != text.size() ||
        std::fflush(m_File) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

bool LineFile::Close(std::string& error) {
    std::lock_guard lock(m_Mutex);
    if (m_File) {
        errno = 0;
        // fclose flushes what is left; its failure is the last write's.
        if (std::fclose(m_File) != 0) Fail(errno);
        m_File = nullptr;
    }
    if (m_Failure) {
        error = *m_Failure;
        return false;
    }
    return true;
}

std::optional<std::string> LineFile::Failure() const {
    std::lock_guard lock(m_Mutex);
    return m_Failure;
}

}  // namespace engine
