/*
 * Opens the FFmpeg libraries at run time and fills a table of function pointers, one per name in
 * DW_LIBAV_ENTRIES. Load does the work, stopping at the first library or symbol it cannot find,
 * and LoadLibAv hands out the finished table or the stored error text.
 */
#include "engine/video/LibAv.h"

#include <type_traits>
#include <vector>

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

/// The soname of the FFmpeg library whose headers we were built with.
std::string Soname(const char* name, int major) {
    // Soname("avformat", 60) gives "libavformat.so.60". The major has to match the headers,
    // because the decoder reads FFmpeg's structs directly with the layout they declare.
    return std::string("lib") + name + ".so." + std::to_string(major);
}

struct Loaded {
    LibAv entries;
    bool ok = false;
    std::string error;
};

Loaded Load() {
    Loaded l;
    // libavformat brings libavcodec and libavutil: their symbols are found through it.
    std::vector<SharedLibrary> libs;
    for (const std::string& name : {Soname("avformat", LIBAVFORMAT_VERSION_MAJOR),
                                    Soname("swscale", LIBSWSCALE_VERSION_MAJOR)}) {
        auto lib = SharedLibrary::Open({name}, l.error);
        if (!lib) {
            l.error = "FFmpeg is not loaded: " + l.error;
            return l;
        }
        libs.push_back(*lib);
    }
    // The cast takes its type from the entry itself, so one lambda serves every signature.
    auto find = [&libs](auto*& entry, const char* name) {
        for (const SharedLibrary& lib : libs)
            if (void* address = lib.Symbol(name)) {
                entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(address);
                return true;
            }
        return false;
    };
#define DW_LIBAV_FIND(name)                                                 \
    if (!find(l.entries.name, #name)) {                                     \
        l.error = "FFmpeg has no entry point '" + std::string(#name) + "'"; \
        return l;                                                           \
    }
    DW_LIBAV_ENTRIES(DW_LIBAV_FIND)
#undef DW_LIBAV_FIND
    l.ok = true;
    return l;
}

}  // namespace

const LibAv* LoadLibAv(std::string& why) {
    // The static is initialised once, even when threads race here, so a failed load is not tried
    // again.
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        why = loaded.error;
        return nullptr;
    }
    return &loaded.entries;
}

}  // namespace engine
