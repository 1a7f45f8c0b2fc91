#pragma once
// Writing a downloaded or embedded video into the persistent data folder: the bytes go to a
// temporary name beside the file and are renamed over it only once they are all written, so a
// failed write never leaves a partial file under the final name (and an older file stays whole).

#include <filesystem>
#include <string>
#include <string_view>

namespace ZantrelSDKSlim {

/// Writes `bytes` to `folder`/`name`; false with `error` set (and no file touched) on failure.
bool WriteFileReplacing(const std::filesystem::path& folder, const std::string& name,
                        std::string_view bytes, std::string& error);

}  // namespace ZantrelSDKSlim
