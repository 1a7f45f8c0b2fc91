#pragma once
// Replacing a file only whole: the new bytes are written beside it, synced, and renamed over it,
// then the folder is synced. A crash or a failure at any point leaves either the old file or the
// new one under the name, never a part of either.
//
// Rules:
// - The temporary file is "<target>.part", in the target's folder (a rename within one file
//   system is atomic); one writer of a name at a time.
// - A failure of any step (a full disk, a failed sync, a rename refused) removes the temporary
//   file, leaves the target as it was, and says why in `error`.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// "<target>.part": where a new copy of `target` is written before it replaces it.
std::filesystem::path PartFileOf(const std::filesystem::path& target);

/// Writes `bytes` to `path` (created or emptied) and syncs it; false with `error` set.
bool WriteFileSynced(const std::filesystem::path& path, std::string_view bytes, std::string& error);

/// Syncs `written` (a whole new copy beside `target`), renames it over `target` and syncs the
/// folder. On failure `written` is removed and `target` stays as it was.
bool CommitFile(const std::filesystem::path& written, const std::filesystem::path& target,
                std::string& error);

/// Renames `synced` (a whole new copy beside `target`, already synced, as WriteFileSynced leaves
/// it) over `target` and syncs the folder. On failure `synced` is removed.
bool RenameOver(const std::filesystem::path& synced, const std::filesystem::path& target,
                std::string& error);

/// Both: `bytes` become `target`, whole or not at all.
bool ReplaceFileWhole(const std::filesystem::path& target, std::string_view bytes,
                      std::string& error);

}  // namespace engine
