#pragma once
// The mediation networks a build is meant to use, as bit flags (several at once). Values 1 and
// 2 are not assigned; the settings asset's ads group holds one such value.

namespace ZantrelSDKSlim {

enum class eMediationNetworks : int { None = 0, ironSource = 4, MAX = 8, SUPERERA = 16 };

constexpr eMediationNetworks operator|(eMediationNetworks a, eMediationNetworks b) {
    return static_cast<eMediationNetworks>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasNetwork(eMediationNetworks set, eMediationNetworks network) {
    return (static_cast<int>(set) & static_cast<int>(network)) != 0;
}

}  // namespace ZantrelSDKSlim
