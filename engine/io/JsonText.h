#pragma once
// JSON text read from outside (content files, the remote-config document): parsed within a depth
// bound, and quoted in error lines in short.
//
// Rules:
// - Text nested deeper than kMaxJsonDepth is refused before it is parsed, so neither the parser
//   nor any walk over the document can run out of stack.
// - Syntax errors and numbers beyond a double's range are reasons, never exceptions.
// - An excerpt is cut to about `maxChars` characters and written without recursion, however
//   large or deep the value; strings in it are escaped as JSON escapes them (control characters
//   included), so an excerpt is always one line.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kMaxJsonDepth = 256;

/// Parses JSON text within the depth bound.
std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, std::string& error);

/// A value written for an error line, cut to about `maxChars` characters.
std::string JsonExcerpt(const nlohmann::json& value, size_t maxChars = 80);

}  // namespace engine
