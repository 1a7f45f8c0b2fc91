#pragma once
// Base64 of RFC 4648 (the standard alphabet with "+" and "/", "=" padding).
//
// Decoding is strict: the text (line breaks "\r" and "\n" aside, which are skipped) must be
// whole groups of four characters of the alphabet, padding only at the end, and the padding
// bits zero. Anything else is rejected with a reason, never decoded in part.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string EncodeBase64(std::string_view bytes);
/// The decoded bytes, or nullopt with `error` saying what is wrong and where.
std::optional<std::string> DecodeBase64(std::string_view text, std::string* error = nullptr);

}  // namespace engine
