#pragma once
// HapticManager: short haptic feedback on request, reached as
// `Managers::Instance()->HapticManager`.
//
// Rules:
// - Every request is dropped when there is no managers hub or its IsHapticEnabled is false. The
//   player's stored "IsVibrationOn" is not consulted.
// - Haptic(kind, defaultToRegularVibrate, allowVibrationOnLegacyDevices) acts only on iOS
//   devices; Haptic(kind) plays the package's pattern of the same name on every platform, and
//   the package's default pattern for numbers 7 and above.
// - On iOS with haptics on, the feedback generators are prepared at start and released at
//   destruction.
// - The manager holds no state; nothing in the kit calls it.

#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "engine/core/Component.h"
#include "engine/haptics/Haptics.h"

namespace ZantrelSDKSlim {

class HapticManager : public engine::Component {
    DW_COMPONENT(HapticManager, "ZantrelSDKSlim.HapticManager")

public:
    using HapticTypes = engine::HapticKind;

    void Haptic(HapticTypes type, bool defaultToRegularVibrate, bool allowVibrationOnLegacyDevices);
    void Haptic(HapticTypes type);

    void OnStarted() override;
    void OnDestroyed() override;

private:
    static bool IsEnabled();
    bool IsEnabledOnIOS() const;
};

}  // namespace ZantrelSDKSlim
