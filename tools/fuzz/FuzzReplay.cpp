// Replay files from arbitrary bytes: read as `discwalk --replay` reads them. Each input is read
// twice: as it is, and with every block's check mended, so that damage inside a block reaches
// the record reader instead of stopping at the check. What a replay hands over (a fetched
// document) is decoded as the remote-config client decodes it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/replay/ReplayFile.h"
#include "engine/services/DesktopRemoteConfigClient.h"

namespace {

void Read(std::string_view bytes) {
    replay::ReadResult r = replay::Parse(bytes);
    if (!r.replay) {
        // The offset names a byte of the file, or its end.
        if (r.error.offset > bytes.size()) __builtin_trap();
        return;
    }
    for (const auto& [id, delivery] : r.replay->deliveries)
        (void)engine::services::DesktopRemoteConfigClient::Decode(delivery.content);
}

/// The input with each whole block's check computed anew.
std::string Mended(std::string_view bytes) {
    std::string out(bytes);
    size_t at = replay::kMagic.size() + 4;
    while (at + 8 <= out.size()) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(static_cast<uint8_t>(out[at + i])) << (8 * i);
        if (length > out.size() - at - 8) break;
        const uint32_t crc = replay::Crc32(out.data() + at + 8, length);
        for (int i = 0; i < 4; ++i)
            out[at + 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
        at += 8 + length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Read(bytes);
    Read(Mended(bytes));
    return 0;
}
