/*
 * Keeps four event lists for a reward video, for success, opening, closing and failure, and raises
 * each with the stored placement. ResetCallbacks fills the set from the global one and the
 * caller's delegates before the request reports anything through the On methods. Closing also
 * carries a flag that tells whether the reward was earned.
 */
#pragma once
// RewardVideoEvents: the callbacks of one reward-video request, or the global ones that every
// request reports to (AdCallbackSet.h has the rules).

#include <string>

#include "_ZantrelSDK_Slim/ads/AdCallbackSet.h"
#include "_ZantrelSDK_Slim/ads/IAdNetworkError.h"
#include "engine/core/Event.h"

namespace ZantrelSDKSlim {

class RewardVideoEvents {
public:
    using RewardVideoSuccess = engine::Event<const std::string&>;
    using RewardVideoOpen = engine::Event<const std::string&>;
    using RewardVideoClose = engine::Event<const std::string&, bool>;
    using RewardVideoFail = engine::Event<const std::string&, const IAdNetworkError&>;

    std::string PlacementId = k_NoPlacement;
    RewardVideoSuccess SuccessEvent;
    RewardVideoOpen OpenEvent;
    RewardVideoClose CloseEvent;
    RewardVideoFail FailEvent;

    void OnSuccess() const { SuccessEvent.Raise(PlacementId); }
    void OnOpened() const { OpenEvent.Raise(PlacementId); }
    void OnFailed(const IAdNetworkError& i_AdNetworkError) const {
        FailEvent.Raise(PlacementId, i_AdNetworkError);
    }
    // The flag comes from the caller: this class does not remember whether OnSuccess ran, so the
    // two reports agree only if the caller keeps them in step.
    void OnClosed(bool i_IsRVSuccess) const { CloseEvent.Raise(PlacementId, i_IsRVSuccess); }

    // As with the interstitial set, a new list must be added to these member pointers to take part
    // in injection.
    void InjectCallBacks(const RewardVideoEvents* i_RewardVideoCallbacks, bool i_Append) {
        InjectLists(*this, i_RewardVideoCallbacks, i_Append, "RewardVideoEvents",
                    &RewardVideoEvents::SuccessEvent, &RewardVideoEvents::OpenEvent,
                    &RewardVideoEvents::CloseEvent, &RewardVideoEvents::FailEvent);
    }
    void ResetCallbacks(const RewardVideoEvents* i_GlobalEvents,
                        const RewardVideoSuccess::Delegate& i_RewardVideoSuccess,
                        const RewardVideoOpen::Delegate& i_RewardVideoOpen,
                        const RewardVideoClose::Delegate& i_RewardVideoClose,
                        const RewardVideoFail::Delegate& i_RewardVideoFail,
                        const std::string& i_PlacementId) {
        // This must precede the Add calls, which extend whatever lists the injection leaves.
        InjectCallBacks(i_GlobalEvents, false);
        SuccessEvent.Add(i_RewardVideoSuccess);
        OpenEvent.Add(i_RewardVideoOpen);
        CloseEvent.Add(i_RewardVideoClose);
        FailEvent.Add(i_RewardVideoFail);
        TakePlacement(PlacementId, i_PlacementId);
    }
};

}  // namespace ZantrelSDKSlim
