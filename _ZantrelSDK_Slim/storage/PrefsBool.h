#pragma once
// Booleans in the preference store, kept as the ints 1 (true) and 0 (false). Any other stored
// number reads as false.

#include <string>

namespace ZantrelSDKSlim {

class PrefsBool {
public:
    /// Whether the stored int is 1; `i_Default` when the key is absent.
    static bool GetBool(const std::string& key, bool i_Default);
    static void SetBool(const std::string& key, bool state);
};

}  // namespace ZantrelSDKSlim
