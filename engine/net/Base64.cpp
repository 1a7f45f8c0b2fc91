/*
 * Converts bytes to Base64 text and back through 24-bit groups: three bytes in, four 6-bit
 * characters out, or the reverse. Both directions share one alphabet, and the decoder's reverse
 * table is computed from it at compile time, so they cannot disagree. The decoder gathers one
 * group at a time and leaves through Fail at the first broken rule, dropping what it had decoded.
 */
#include "engine/net/Base64.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeValues() {
    std::array<int8_t, 256> values{};
    for (auto& v : values)
        v = -1;
    // Stops at 64 so that the string's terminating zero keeps -1 and is rejected like other
    // foreign characters.
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}
constexpr std::array<int8_t, 256> kValues = MakeValues();

std::optional<std::string> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}
}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would
        // sign-extend and overwrite the higher bits.
        const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16 |
                           static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. A lone "M" (77)
        // gives the values 19 and 16, hence "TQ==".
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text, std::string* error) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int filled = 0;   // characters in the current group
    int padding = 0;  // "=" seen in the current group
    bool ended = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n') continue;
        // `at` counts skipped line breaks too, so reported positions are offsets into the original
        // text.
        if (ended) return Fail(error, "data after the padding at " + std::to_string(at));
        int value;
        if (c == '=') {
            // Two characters are the least that hold a whole byte, so a group can have at most two
            // "=".
            if (filled < 2) return Fail(error, "misplaced padding at " + std::to_string(at));
            ++padding;
            value = 0;
        } else {
            value = kValues[static_cast<unsigned char>(c)];
            if (value < 0) return Fail(error, "invalid character at " + std::to_string(at));
            if (padding > 0) return Fail(error, "data after the padding at " + std::to_string(at));
        }
        group = group << 6 | static_cast<uint32_t>(value);
        if (++filled < 4) continue;
        const int bytes = 3 - padding;
        // Bits that the padding leaves over must be zero, so that each text has one decoding.
        if (padding == 1 && (group & 0xFF) != 0) return Fail(error, "non-zero padding bits");
        // "TQ==" gives 0x4D0000 and passes; "TR==" gives 0x4D1000 and is refused, though its first
        // byte is the same.
        if (padding == 2 && (group & 0xFFFF) != 0) return Fail(error, "non-zero padding bits");
        out += static_cast<char>(group >> 16 & 0xFF);
        if (bytes > 1) out += static_cast<char>(group >> 8 & 0xFF);
        if (bytes > 2) out += static_cast<char>(group & 0xFF);
        if (padding > 0) ended = true;
        group = 0;
        filled = 0;
        padding = 0;
    }
    // Text that stops inside a group fails here; empty text has no group and decodes to an empty
    // string.
    if (filled != 0) return Fail(error, "length is not a multiple of 4");
    return out;
}

}  // namespace engine
