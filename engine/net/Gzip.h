#pragma once
// Gzip: a body compressed in the gzip format (RFC 1952), as HTTP's "Content-Encoding: gzip"
// takes it.
//
// Rules:
// - zlib is opened by the first call (engine/platform/SharedLibrary.h): a run that sends
//   nothing never loads it.
// - Whole input in, whole output out; nullopt with `error` set when zlib cannot be opened or
//   refuses, never a partial body.
// - Safe to call from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::optional<std::string> GzipCompress(std::string_view bytes, std::string& error);

}  // namespace engine
