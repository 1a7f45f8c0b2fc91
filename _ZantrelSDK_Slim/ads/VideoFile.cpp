/*
 * Writes the bytes to a ".part" file in the target folder, checks the stream, then renames it over
 * the target. The folder must already exist, since opening a stream does not create it.
 */
#include "_ZantrelSDK_Slim/ads/VideoFile.h"

#include <fstream>
#include <system_error>

namespace ZantrelSDKSlim {

bool WriteFileReplacing(const std::filesystem::path& folder, const std::string& name,
                        std::string_view bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target = folder / name;
    const fs::path temporary = folder / (name + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered data may fail only when it reaches the disk, so the flush must precede the
        // check.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        // The message is built before the removal, which reuses and overwrites ec.
        error = "cannot rename to " + target.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace ZantrelSDKSlim
