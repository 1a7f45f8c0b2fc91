#pragma once
// Content files: how a content-relative path becomes a file, and how a file becomes JSON.
//
// Rules:
// - A content path is relative and names a regular file inside the content folder once every
//   symbolic link is followed: an absolute path, a ".." step, a link that leads out, a folder,
//   a device or a FIFO is refused (nothing is opened that could block or never end).
// - A file larger than kMaxContentFileBytes is refused before it is read.
// - JSON nested deeper than kMaxJsonDepth is refused before it is parsed, so neither the parser
//   nor the recursive walks over the document can run out of stack.
// - Every failure is a reason in `error` (the caller adds the file name); nothing throws.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::uintmax_t kMaxContentFileBytes = 16u << 20;
inline constexpr int kMaxJsonDepth = 256;

/// The file `relative` names under `root`, or nothing with the reason in `error`.
std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root,
                                                        std::string_view relative,
                                                        std::string& error);

/// Parses JSON text within the depth bound; syntax errors and numbers beyond a double's range
/// are reasons, not exceptions.
std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, std::string& error);

/// Reads an existing regular file of at most kMaxContentFileBytes and parses it.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, std::string& error);

/// ResolveContentPath followed by ReadJsonFile.
std::optional<nlohmann::json> ReadContentJson(const std::filesystem::path& root,
                                              std::string_view relative, std::string& error);

/// A value written for an error line, cut to about `maxChars` characters.
std::string JsonExcerpt(const nlohmann::json& value, size_t maxChars = 80);

}  // namespace engine
