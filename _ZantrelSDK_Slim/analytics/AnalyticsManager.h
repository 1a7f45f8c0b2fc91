#pragma once
// AnalyticsManagerBase / AnalyticsManager: the analytics side of the level lifecycle, reached as
// `Managers::Instance()->Analytics`.
//
// Only the lifecycle reports exist so far, and they send nothing: the event fan-out to the
// analytics services fills them in.

#include "_ZantrelSDK_Slim/core/Singleton.h"

namespace ZantrelSDKSlim {

class AnalyticsManager;

class AnalyticsManagerBase : public Singleton<AnalyticsManager> {
public:
    virtual void LevelLoaded() {}
    virtual void LevelStarted() {}
    virtual void LevelCompleted() {}
    virtual void LevelFailed() {}
    virtual void LevelContinued() {}
};

class AnalyticsManager : public AnalyticsManagerBase {
    DW_COMPONENT(AnalyticsManager, "ZantrelSDKSlim.AnalyticsManager")
};

}  // namespace ZantrelSDKSlim
