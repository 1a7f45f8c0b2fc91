/*
 * Checks the ad callback sets, the error record and the ads manager without a world or a real ad
 * network. A Recorder subscribes its methods to the events of a set, the test raises them through
 * the On... methods, and the recorded strings show who was called, with which placement and in
 * what order. Sets are filled directly, by InjectCallBacks from another set, or by ResetCallbacks
 * from a global set plus the delegates of one request. The last test covers the manager and the
 * network flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/ads/AdsManager.h"
#include "_ZantrelSDK_Slim/ads/BannerEvents.h"
#include "_ZantrelSDK_Slim/ads/IAdNetworkError.h"
#include "_ZantrelSDK_Slim/ads/InterstitialEvents.h"
#include "_ZantrelSDK_Slim/ads/RewardVideoEvents.h"
#include "_ZantrelSDK_Slim/ads/eMediationNetworks.h"

namespace {

using namespace ZantrelSDKSlim;

// Records which subscriber was called with what, in order.
struct Recorder {
    // Each entry holds the verb, the placement and any further argument, so comparing this one
    // list checks the event, its arguments and the call order together.
    std::vector<std::string> calls;
    void Open(const std::string& p) { calls.push_back("open " + p); }
    void Close(const std::string& p) { calls.push_back("close " + p); }
    void Shown(const std::string& p) { calls.push_back("shown " + p); }
    void Fail(const std::string& p, const IAdNetworkError& e) {
        calls.push_back("fail " + p + " " + e.ToString());
    }
    void RvClose(const std::string& p, bool success) {
        calls.push_back("close " + p + (success ? " rewarded" : " skipped"));
    }
};

TEST(AdCallbacks, NewSetsHaveNoPlacementAndRaiseNothing) {
    InterstitialEvents interstitial;
    RewardVideoEvents reward;
    BannerEvents banner;
    EXPECT_EQ(interstitial.PlacementId, "None");
    EXPECT_EQ(reward.PlacementId, "None");
    EXPECT_EQ(banner.PlacementId, "None");
    const IAdNetworkError error(3, "no fill");
    // Raising an event with no subscribers must simply return. The error goes through the same
    // path, so neither kind of event may assume that a list is filled.
    interstitial.OnOpened();
    interstitial.OnShownFailed(error);
    reward.OnClosed(true);
    reward.OnFailed(error);
    banner.OnShown();
    banner.OnFailed(error);
    EXPECT_TRUE(interstitial.OpenEvent.IsEmpty() && reward.CloseEvent.IsEmpty() &&
                banner.ShownEvent.IsEmpty());
}

// The text is the code, " : " and the description, so 42 and "timeout" give "42 : timeout". Both
// code accessors must return the same number.
TEST(AdCallbacks, ErrorRecordTextAndAccessors) {
    EXPECT_EQ(IAdNetworkError(-1, "").ToString(), "-1 : ");
    const IAdNetworkError error(42, "timeout");
    EXPECT_EQ(error.ToString(), "42 : timeout");
    EXPECT_EQ(error.getErrorCode(), 42);
    EXPECT_EQ(error.getCode(), 42);
    EXPECT_EQ(error.getDescription(), "timeout");
}

// Without append the target has exactly the source's subscribers, and the two stay apart after.
TEST(AdCallbacks, InjectWithoutAppendCopiesTheListsAsValues) {
    Recorder global, own, late;
    InterstitialEvents source;
    source.OpenEvent.Add(&global, &Recorder::Open);
    InterstitialEvents target;
    target.PlacementId = "level_end";
    target.OpenEvent.Add(&own, &Recorder::Open);

    // own is subscribed before the injection and late after it. The first must vanish with the
    // replaced list, while the second must reach the target only, which is why the source still
    // counts one subscriber below.
    target.InjectCallBacks(&source, false);
    target.OpenEvent.Add(&late, &Recorder::Open);
    target.OnOpened();
    // The subscriber came from the source but receives "level_end", because a raise passes the
    // placement of the set on which it is called.
    EXPECT_EQ(global.calls, std::vector<std::string>{"open level_end"});
    EXPECT_TRUE(own.calls.empty()) << "replaced";
    EXPECT_EQ(late.calls.size(), 1u);
    EXPECT_EQ(source.OpenEvent.Count(), 1u) << "the source did not get the target's subscriber";
    EXPECT_EQ(source.PlacementId, "None") << "the placement is not copied";
}

// With append the source's subscribers come after the target's; twice means twice.
TEST(AdCallbacks, InjectWithAppendTwiceCallsTheSourceTwice) {
    Recorder first, second;
    BannerEvents source;
    source.ShownEvent.Add(&second, &Recorder::Shown);
    BannerEvents target;
    target.ShownEvent.Add(&first, &Recorder::Shown);
    // Injection does not filter out repeated subscribers: one of the target's own plus one from
    // each of the two injections gives the count of 3, and a single raise calls second twice.
    target.InjectCallBacks(&source, true);
    target.InjectCallBacks(&source, true);
    target.OnShown();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 2u);
    EXPECT_EQ(target.ShownEvent.Count(), 3u);
}

// Reset starts from the global subscribers, adds the request's own after them (an empty one adds
// nothing) and keeps the placement when it is "None".
TEST(AdCallbacks, ResetPutsGlobalSubscribersFirstAndKeepsPlacementForNone) {
    Recorder global, request;
    RewardVideoEvents globals;
    globals.CloseEvent.Add(&global, &Recorder::RvClose);
    RewardVideoEvents set;
    set.PlacementId = "revive";
    // The delegates go in the order success, open, close, fail. The success one is left empty, so
    // SuccessEvent must stay empty, as the globals have no subscriber for it either.
    set.ResetCallbacks(
        &globals, {}, RewardVideoEvents::RewardVideoOpen::Delegate::Bind(&request, &Recorder::Open),
        RewardVideoEvents::RewardVideoClose::Delegate::Bind(&request, &Recorder::RvClose),
        RewardVideoEvents::RewardVideoFail::Delegate::Bind(&request, &Recorder::Fail), "None");
    EXPECT_EQ(set.PlacementId, "revive");
    EXPECT_TRUE(set.SuccessEvent.IsEmpty());
    set.OnClosed(true);
    set.OnFailed(IAdNetworkError(-1, ""));
    // The global recorder listens to the close event only, so it sees one call, while the
    // request's recorder sees the close and the failure. Both get "revive", the placement kept
    // from before the reset.
    EXPECT_EQ(global.calls, std::vector<std::string>{"close revive rewarded"});
    EXPECT_EQ(request.calls,
              (std::vector<std::string>{"close revive rewarded", "fail revive -1 : "}));

    // "None" is the value that keeps the old placement; the ones listed here replace it. The close
    // list held two subscribers after the first reset, the global one and the request's. Each
    // further reset drops the request's, so the count is 1 both times instead of growing.
    for (const char* placement : {"", "shop"}) {
        set.ResetCallbacks(&globals, {}, {}, {}, {}, placement);
        EXPECT_EQ(set.PlacementId, placement);
        EXPECT_EQ(set.CloseEvent.Count(), 1u) << "only the global subscriber again";
    }
}

// Each delegate is bound to a different Recorder method, so a delegate put on the wrong list would
// show up as a wrong verb in the recorded calls.
TEST(AdCallbacks, InterstitialResetSubscribesEachListAndRaisesWithThePlacement) {
    Recorder r;
    InterstitialEvents globals;
    InterstitialEvents set;
    using S = InterstitialEvents;
    set.ResetCallbacks(&globals, S::InterstitialShown::Delegate::Bind(&r, &Recorder::Shown),
                       S::InterstitialOpen::Delegate::Bind(&r, &Recorder::Open),
                       S::InterstitialClose::Delegate::Bind(&r, &Recorder::Close),
                       S::InterstitialShownFail::Delegate::Bind(&r, &Recorder::Fail), "menu");
    set.OnOpened();
    set.OnShownSuccess();
    set.OnShownFailed(IAdNetworkError(7, "x"));
    set.OnClosed();
    // The entries follow the order of the raises, not that of the arguments: shown is passed first
    // to the reset but is recorded second.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"open menu", "shown menu", "fail menu 7 : x",
                                                 "close menu"}));
    set.InjectCallBacks(nullptr, true);  // an error line, nothing changes
    // The globals are empty here, so the one open subscriber is the request's own, and it must
    // outlast the injection from null.
    EXPECT_EQ(set.OpenEvent.Count(), 1u);
}

// With no network set up, showing an interstitial must return quietly and leave the loaded state
// false. The global sets are null in this state, even while a manager exists, so code that reads
// them has to allow for null.
TEST(AdsFacade, NoNetworkMeansNothingLoadedAndNoGlobalSets) {
    AdsManager ads;
    EXPECT_FALSE(ads.IsInterstitialLoaded());
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.IsInterstitialLoaded());
    EXPECT_EQ(AdsManager::InterstitialEventsGlobal(), nullptr);
    EXPECT_EQ(AdsManager::RewardVideoEventsGlobal(), nullptr);
    EXPECT_EQ(AdsManager::BannerEventsGlobal(), nullptr);
    EXPECT_EQ(ads.ObjectsToRemove, (std::vector<std::string>{"MAXMediation", "TestSuiteCanvas"}));
    const auto both = eMediationNetworks::ironSource | eMediationNetworks::SUPERERA;
    // Networks combine as bit flags: these two together give 20, binary 10100. HasNetwork must
    // find SUPERERA in that value and must not find MAX, which was not put in.
    EXPECT_EQ(static_cast<int>(both), 20);
    EXPECT_TRUE(HasNetwork(both, eMediationNetworks::SUPERERA));
    EXPECT_FALSE(HasNetwork(both, eMediationNetworks::MAX));
}

}  // namespace
