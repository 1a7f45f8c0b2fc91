#pragma once
// Content files: how a content-relative path becomes a file, and how a file becomes JSON.
//
// Rules:
// - A content path is relative and names a regular file inside the content folder once every
//   symbolic link is followed: an absolute path, a ".." step, a link that leads out, a folder,
//   a device or a FIFO is refused (nothing is opened that could block or never end). Files are
//   opened through engine/io/FileOpener.h.
// - A file larger than kMaxContentFileBytes is refused before it is read.
// - JSON nested deeper than kMaxJsonDepth is refused before it is parsed (engine/io/JsonText.h).
// - Every failure is a reason in `error` (the caller adds the file name); nothing throws.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/FileOpener.h"
#include "engine/io/JsonText.h"

namespace engine {

inline constexpr std::uintmax_t kMaxContentFileBytes = MaxFileBytes(FileKind::Content);

/// Reads an existing regular file of at most kMaxContentFileBytes and parses it.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string& error);

/// Reads the file `relative` names under `root` (engine/io/FileOpener.h) and parses it.
std::optional<nlohmann::json> ReadContentJson(const std::filesystem::path& root,
                                              std::string_view relative, std::string& error);

}  // namespace engine
