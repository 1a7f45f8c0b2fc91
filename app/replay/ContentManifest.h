#pragma once
// The content folder as a replay knows it: every regular file under it, by its path, with its
// size and an FNV-1a hash of its bytes, in path order. A replay is played only on content whose
// manifest is the one it was recorded with.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay/ReplayFile.h"

namespace replay {

/// FNV-1a (64 bits) of `bytes`.
uint64_t HashBytes(std::string_view bytes);

/// The manifest of `contentDir`; nothing, with `error` set, when the folder cannot be walked or
/// a file read.
std::optional<std::vector<ContentStamp>> ReadManifest(const std::filesystem::path& contentDir,
                                                      std::string& error);

/// What differs between the recorded manifest and the current one, as "<path> differs",
/// "<path> is missing" or "<path> is new", with " and N more" when several do; empty when
/// they are the same.
std::string ManifestDifference(const std::vector<ContentStamp>& recorded,
                               const std::vector<ContentStamp>& current);

}  // namespace replay
