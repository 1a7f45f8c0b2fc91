#pragma once
// A manager written the way the kit writes its bases: the concrete class is only declared here,
// and this header and its source compile against Singleton<RecordingManager> without it.

#include "_ZantrelSDK_Slim/core/Singleton.h"

namespace kit_test {

class RecordingManager;

class RecordingManagerBase : public ZantrelSDKSlim::Singleton<RecordingManager> {
public:
    void OnAwakeEvent() override;

    int AwakeCount = 0;
    bool IsDuplicate() const { return m_IsDestroyed; }
    static void SetQuitting(bool quitting) { applicationIsQuitting = quitting; }
};

}  // namespace kit_test
