#include "engine/net/Gzip.h"

#include <zlib.h>

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

struct Zlib {
    decltype(&::deflateInit2_) init = nullptr;
    decltype(&::deflate) deflate = nullptr;
    decltype(&::deflateEnd) deflateEnd = nullptr;
    decltype(&::deflateBound) deflateBound = nullptr;
    std::string error;  // why the table is empty
};

const Zlib& LoadZlib() {
    static const Zlib zlib = [] {
        Zlib z;
        auto lib = SharedLibrary::Open({"libz.so.1"}, z.error);
        if (!lib) {
            z.error = "no compression library: " + z.error;
            return z;
        }
        if (!(lib->Load(z.init, "deflateInit2_", z.error) &&
              lib->Load(z.deflate, "deflate", z.error) &&
              lib->Load(z.deflateEnd, "deflateEnd", z.error) &&
              lib->Load(z.deflateBound, "deflateBound", z.error)))
            z.init = nullptr;
        return z;
    }();
    return zlib;
}

}  // namespace

std::optional<std::string> GzipCompress(std::string_view bytes, std::string& error) {
    const Zlib& z = LoadZlib();
    if (!z.init) {
        error = z.error;
        return std::nullopt;
    }
    z_stream stream{};
    // Window bits 15 + 16: the gzip wrapper instead of zlib's own.
    if (z.init(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY,
               ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
        error = "the compressor cannot start";
        return std::nullopt;
    }
    std::string out(z.deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The bound holds the whole stream, so one call finishes it.
    const int result = z.deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    z.deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        error = "the compressor stopped early";
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
