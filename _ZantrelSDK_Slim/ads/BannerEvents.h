/*
 * Carries the outcome of a banner request to its subscribers. Each raising method passes the set's
 * current placement id, and a failure adds the network's error. A request's set is built by
 * ResetCallbacks on top of the global one, using InjectCallBacks for the copying.
 */
#pragma once
// BannerEvents: the callbacks of one banner request, or the global ones that every request
// reports to (AdCallbackSet.h has the rules).

#include <string>

#include "_ZantrelSDK_Slim/ads/AdCallbackSet.h"
#include "_ZantrelSDK_Slim/ads/IAdNetworkError.h"
#include "engine/core/Event.h"

namespace ZantrelSDKSlim {

class BannerEvents {
public:
    using BannerDestroyed = engine::Event<const std::string&>;
    using BannerShown = engine::Event<const std::string&>;
    using BannerHidden = engine::Event<const std::string&>;
    using BannerFailed = engine::Event<const std::string&, const IAdNetworkError&>;

    std::string PlacementId = k_NoPlacement;
    BannerDestroyed DestroyedEvent;
    BannerShown ShownEvent;
    BannerHidden HiddenEvent;
    BannerFailed FailedEvent;

    void OnDestroyed() const { DestroyedEvent.Raise(PlacementId); }
    void OnShown() const { ShownEvent.Raise(PlacementId); }
    void OnHidden() const { HiddenEvent.Raise(PlacementId); }
    void OnFailed(const IAdNetworkError& i_AdNetworkError) const {
        FailedEvent.Raise(PlacementId, i_AdNetworkError);
    }

    void InjectCallBacks(const BannerEvents* i_BannerEvents, bool i_Append) {
        // A list added to this class must be named here as well, or neither InjectCallBacks nor
        // ResetCallbacks carries it over.
        InjectLists(*this, i_BannerEvents, i_Append, "BannerEvents", &BannerEvents::ShownEvent,
                    &BannerEvents::HiddenEvent, &BannerEvents::FailedEvent,
                    &BannerEvents::DestroyedEvent);
    }
    void ResetCallbacks(const BannerEvents* i_GlobalEvents,
                        const BannerShown::Delegate& i_ShownEvent,
                        const BannerHidden::Delegate& i_HiddenEvent,
                        const BannerFailed::Delegate& i_FailedEvent,
                        const BannerDestroyed::Delegate& i_BannerDestroyed,
                        const std::string& i_PlacementId) {
        // Given a global set, replacing the lists drops the subscribers of an earlier request, so
        // they are not called for the new one.
        InjectCallBacks(i_GlobalEvents, false);
        ShownEvent.Add(i_ShownEvent);
        HiddenEvent.Add(i_HiddenEvent);
        FailedEvent.Add(i_FailedEvent);
        DestroyedEvent.Add(i_BannerDestroyed);
        // A set that holds "Menu" keeps it when "None" is passed.
        TakePlacement(PlacementId, i_PlacementId);
    }
};

}  // namespace ZantrelSDKSlim
