/*
 * Signs a message by calling EVP_Q_mac from a libcrypto opened at run time; the lookup happens
 * once, and its outcome, function pointer or error text, serves every later call.
 */
#include "engine/net/HmacSha256.h"

#include <openssl/evp.h>

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

struct Crypto {
    decltype(&::EVP_Q_mac) mac = nullptr;
    std::string error;  // why the table is empty
};

// The static is initialised once even when several threads make the first call together, and a
// failed load is kept, not retried.
const Crypto& LoadCrypto() {
    static const Crypto crypto = [] {
        Crypto c;
        auto lib = SharedLibrary::Open({"libcrypto.so.3"}, c.error);
        if (!lib) {
            c.error = "no cryptography library: " + c.error;
            return c;
        }
        lib->Load(c.mac, "EVP_Q_mac", c.error);
        return c;
    }();
    return crypto;
}

}  // namespace

std::optional<std::string> HmacSha256(std::string_view key, std::string_view message,
                                      std::string& error) {
    const Crypto& c = LoadCrypto();
    if (!c.mac) {
        error = c.error;
        return std::nullopt;
    }
    // SHA-256 gives 32 bytes, so any other reported length counts as a failure below.
    unsigned char digest[32];
    size_t length = 0;
    const unsigned char* done =
        c.mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
              sizeof digest, &length);
    if (!done || length != sizeof digest) {
        error = "the signature could not be made";
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace engine
