#pragma once
// HmacSha256: the HMAC-SHA256 of a message under a key (RFC 2104), the 32 raw bytes, as services
// sign request bodies with.
//
// Rules:
// - libcrypto is opened by the first call (engine/platform/SharedLibrary.h): a run that signs
//   nothing never loads it.
// - nullopt with `error` set when the library cannot be opened or fails; never a partial digest.
//   Neither the key nor the message appears in `error`.
// - Safe to call from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::optional<std::string> HmacSha256(std::string_view key, std::string_view message,
                                      std::string& error);

}  // namespace engine
