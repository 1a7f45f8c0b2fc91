// WAV headers from arbitrary bytes: the input stands in for a sound file whose length a clip
// reads from its chunk headers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    if (auto wav = engine::ParseWavFormat(
            std::string_view(reinterpret_cast<const char*>(data), size), why))
        (void)wav->Seconds();
    return 0;
}
