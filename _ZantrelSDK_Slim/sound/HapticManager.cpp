/*
 * Gates each haptic request on the hub's IsHapticEnabled, read afresh at every call, and then
 * hands it to the haptics service of the component's world. The three-argument Haptic and the
 * start and destroy hooks also require an iOS device, while the one-argument Haptic runs on any
 * platform.
 */
#include "_ZantrelSDK_Slim/sound/HapticManager.h"

#include "_ZantrelSDK_Slim/core/Managers.h"

namespace ZantrelSDKSlim {

bool HapticManager::IsEnabled() {
    // A hub is never created for a request: no hub means no haptics.
    if (Managers::IsInstanceNull()) return false;
    Managers* hub = Managers::Instance();
    return hub && hub->IsHapticEnabled;
}

bool HapticManager::IsEnabledOnIOS() const {
    return IsEnabled() && engine::HapticsOf(GetWorld()).IsIOSDevice();
}

void HapticManager::Haptic(HapticTypes type, bool defaultToRegularVibrate,
                           bool allowVibrationOnLegacyDevices) {
    if (!IsEnabledOnIOS()) return;
    engine::HapticsOf(GetWorld())
        .Play(type, defaultToRegularVibrate, allowVibrationOnLegacyDevices);
}

void HapticManager::Haptic(HapticTypes type) {
    if (!IsEnabled()) return;
    const int number = static_cast<int>(type);
    // Kinds 0 to 6 keep their number as a pattern: 6 casts straight across, while 7 or -1 becomes
    // Default.
    const engine::HapticPattern pattern = number >= 0 && number <= 6
                                              ? static_cast<engine::HapticPattern>(number)
                                              : engine::HapticPattern::Default;
    engine::HapticsOf(GetWorld()).PlayPattern(pattern);
}

void HapticManager::OnStarted() {
    if (IsEnabledOnIOS()) engine::HapticsOf(GetWorld()).PrepareIOSGenerators();
}

void HapticManager::OnDestroyed() {
    if (IsEnabledOnIOS()) engine::HapticsOf(GetWorld()).ReleaseIOSGenerators();
}

}  // namespace ZantrelSDKSlim
