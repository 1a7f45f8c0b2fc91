#include "engine/io/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    LineFile out(file, LineFile::Mode::Replace);
    out.Write(bytes);
    return out.Close(error);
}

bool ReplaceWholeFile(const std::filesystem::path& file, std::string_view bytes,
                      std::string& error) {
    std::filesystem::path beside = file;
    beside += ".new";
    std::error_code ec;
    // A leftover (or a link put there) is not written through.
    std::filesystem::remove(beside, ec);
    if (!WriteWholeFile(beside, bytes, error)) {
        std::filesystem::remove(beside, ec);
        return false;
    }
    std::filesystem::rename(beside, file, ec);
    if (ec) {
        error = ec.message();
        std::filesystem::remove(beside, ec);
        return false;
    }
    return true;
}

bool WriteRegularFile(const std::filesystem::path& file, std::string_view bytes,
                      std::string& error) {
    // Without blocking: a FIFO with no reader fails the open, one with a reader is refused below.
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) error = "not a regular file";
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "the write did not complete";
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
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
