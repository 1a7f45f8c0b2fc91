/*
 * Keeps four event lists for an interstitial, for opening, closing, a successful show and a failed
 * one, and raises each with the placement held beside them. ResetCallbacks prepares the set for a
 * request by injecting the global set and then adding the caller's delegates; after that each On
 * method raises one list. The placement is shared by all four lists, so it has to be in place
 * before the first raise.
 */
#pragma once
// InterstitialEvents: the callbacks of one interstitial request, or the global ones that every
// request reports to (AdCallbackSet.h has the rules).

#include <string>

#include "_ZantrelSDK_Slim/ads/AdCallbackSet.h"
#include "_ZantrelSDK_Slim/ads/IAdNetworkError.h"
#include "engine/core/Event.h"

namespace ZantrelSDKSlim {

class InterstitialEvents {
public:
    using InterstitialOpen = engine::Event<const std::string&>;
    using InterstitialClose = engine::Event<const std::string&>;
    using InterstitialShown = engine::Event<const std::string&>;
    using InterstitialShownFail = engine::Event<const std::string&, const IAdNetworkError&>;

    // Read at the moment of a raise, not when a delegate is added, so a change here affects
    // delegates that are already in the lists.
    std::string PlacementId = k_NoPlacement;
    InterstitialOpen OpenEvent;
    InterstitialClose CloseEvent;
    InterstitialShown ShownEvent;
    InterstitialShownFail ShownFailEvent;

    void OnOpened() const { OpenEvent.Raise(PlacementId); }
    void OnClosed() const { CloseEvent.Raise(PlacementId); }
    void OnShownSuccess() const { ShownEvent.Raise(PlacementId); }
    void OnShownFailed(const IAdNetworkError& i_AdNetworkError) const {
        ShownFailEvent.Raise(PlacementId, i_AdNetworkError);
    }

    // InjectLists works only on the lists named by these member pointers; a list added to this
    // class must be named here too, or injection passes it by.
    void InjectCallBacks(const InterstitialEvents* i_InterstitialEventsCallbacks, bool i_Append) {
        InjectLists(*this, i_InterstitialEventsCallbacks, i_Append, "InterstitialEvents",
                    &InterstitialEvents::OpenEvent, &InterstitialEvents::CloseEvent,
                    &InterstitialEvents::ShownEvent, &InterstitialEvents::ShownFailEvent);
    }
    void ResetCallbacks(const InterstitialEvents* i_GlobalEvents,
                        const InterstitialShown::Delegate& i_InterstitialShown,
                        const InterstitialOpen::Delegate& i_InterstitialOpen,
                        const InterstitialClose::Delegate& i_InterstitialClose,
                        const InterstitialShownFail::Delegate& i_InterstitialShownFail,
                        const std::string& i_PlacementId) {
        // Injection comes first, with appending off, so the caller's delegates below are added to
        // its result.
        InjectCallBacks(i_GlobalEvents, false);
        OpenEvent.Add(i_InterstitialOpen);
        CloseEvent.Add(i_InterstitialClose);
        ShownEvent.Add(i_InterstitialShown);
        ShownFailEvent.Add(i_InterstitialShownFail);
        TakePlacement(PlacementId, i_PlacementId);
    }
};

}  // namespace ZantrelSDKSlim
