#pragma once
// Shared by the fuzz targets: a private copy of the shipped content, made once per process, into
// which each input is written under a name of its own, and removed when the process ends. Loads
// then resolve the input's references against the real scenes, templates and assets.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

class ContentCopy {
public:
    static ContentCopy& Get() {
        static ContentCopy copy;
        return copy;
    }
    const std::filesystem::path& Root() const { return m_Root; }
    const std::filesystem::path& Data() const { return m_Data; }

    /// Replaces the file at the content-relative `path` with the input's bytes.
    void Write(const std::string& path, std::string_view bytes) const {
        std::ofstream(m_Root / path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    ContentCopy() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dw-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        m_Top = pattern;
        m_Root = m_Top / "content";
        m_Data = m_Top / "data";
        std::filesystem::copy(DW_CONTENT_DIR, m_Root, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(m_Data);
    }
    ~ContentCopy() {
        std::error_code ec;
        std::filesystem::remove_all(m_Top, ec);
    }

    std::filesystem::path m_Top, m_Root, m_Data;
};

}  // namespace fuzz
