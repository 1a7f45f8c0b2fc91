#pragma once
// AdsManager: the one place through which the game would request and observe ads, reached as
// `Managers::Instance()->Ads`. No ad network is connected: nothing assigns the global callback
// sets (they read null), no interstitial is ever loaded, and the two entry points do nothing.
// An integration added later assigns the global sets (SetInterstitialEventsGlobal and the
// others; kit-internal), raises their lists as the network reports, keeps IsInterstitialLoaded
// true while one is ready, and removes the objects named in ObjectsToRemove.

#include <memory>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/ads/BannerEvents.h"
#include "_ZantrelSDK_Slim/ads/InterstitialEvents.h"
#include "_ZantrelSDK_Slim/ads/RewardVideoEvents.h"
#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"

namespace ZantrelSDKSlim {

class AdsManager : public Singleton<AdsManager> {
    DW_COMPONENT(AdsManager, "ZantrelSDKSlim.AdsManager")
    DW_EXECUTION_ORDER(eExecutionOrder::AdsManager)

public:
    /// Names of scene objects an ad integration leaves behind.
    std::vector<std::string> ObjectsToRemove = {"MAXMediation", "TestSuiteCanvas"};

    static RewardVideoEvents* RewardVideoEventsGlobal() { return s_RewardVideoEventsGlobal.get(); }
    static InterstitialEvents* InterstitialEventsGlobal() {
        return s_InterstitialEventsGlobal.get();
    }
    static BannerEvents* BannerEventsGlobal() { return s_BannerEventsGlobal.get(); }

    // Kit-internal: for an ad network integration.
    static void SetRewardVideoEventsGlobal(std::shared_ptr<RewardVideoEvents> events) {
        s_RewardVideoEventsGlobal = std::move(events);
    }
    static void SetInterstitialEventsGlobal(std::shared_ptr<InterstitialEvents> events) {
        s_InterstitialEventsGlobal = std::move(events);
    }
    static void SetBannerEventsGlobal(std::shared_ptr<BannerEvents> events) {
        s_BannerEventsGlobal = std::move(events);
    }

    bool IsInterstitialLoaded() const { return m_IsInterstitialLoaded; }
    /// Would show an interstitial now; does nothing without a network.
    void ShowInterstitial() {}
    /// Would remove the objects named in ObjectsToRemove; does nothing without a network.
    void RemoveObjectsLeftOvers() {}

    void Visit(engine::FieldVisitor& v) override {
        Singleton<AdsManager>::Visit(v);
        engine::Field(v, "ObjectsToRemove", ObjectsToRemove);
    }

private:
    bool m_IsInterstitialLoaded = false;
    static inline std::shared_ptr<RewardVideoEvents> s_RewardVideoEventsGlobal;
    static inline std::shared_ptr<InterstitialEvents> s_InterstitialEventsGlobal;
    static inline std::shared_ptr<BannerEvents> s_BannerEventsGlobal;
};

}  // namespace ZantrelSDKSlim
