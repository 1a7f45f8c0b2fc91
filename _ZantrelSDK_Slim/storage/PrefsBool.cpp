/*
 * Converts between bool and the ints kept through Prefs.
 */
#include "_ZantrelSDK_Slim/storage/PrefsBool.h"

#include "_ZantrelSDK_Slim/storage/Prefs.h"

namespace ZantrelSDKSlim {

bool PrefsBool::GetBool(const std::string& key, bool i_Default) {
    // Separates an absent key from a stored 0, which must override a true default.
    if (!Prefs::HasKey(key)) return i_Default;
    return Prefs::GetInt(key) == 1;
}

void PrefsBool::SetBool(const std::string& key, bool state) {
    Prefs::SetInt(key, state ? 1 : 0);
}

}  // namespace ZantrelSDKSlim
