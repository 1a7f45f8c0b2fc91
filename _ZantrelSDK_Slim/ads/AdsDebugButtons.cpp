/*
 * Runs the ads test panel: a tap countdown that decides when the panel appears, and a table that
 * turns action names from UI controls into method calls. Creation hides the panel outside the
 * editor and loads the countdown from its default. Each allowed tap lowers the countdown, and the
 * tap that brings it to zero or below shows the panel, reloads the countdown and logs an analytics
 * event.
 */
#include "_ZantrelSDK_Slim/ads/AdsDebugButtons.h"

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void AdsDebugButtons::OnCreated() {
    if (!GetWorld().App().IsEditor()) GetSceneObject()->SetActive(false);
    ClickCounter = ClickCounterDefault;
}

void AdsDebugButtons::ShowTestSuite() {
    // With a default of 3, creation sets the counter to 3; taps leave 2, then 1, and the third
    // reaches 0, shows the panel and sets the counter back to 3.
    if (ClickCounterDefault == -1) ClickCounterDefault = ClickCounter;
    if (!GetWorld().App().IsEditor()) {
        RemoteSettingsManager* remote = RemoteSettingsManager::Instance();
        const bool enabled = remote && remote->FirebaseRemoteConfig.IsTestSuiteEnabled.Value();
        // A missing remote settings manager counts as switched off. The return comes before the
        // decrement, so a refused tap does not use up the countdown.
        if (!enabled) {
            GetWorld().GetLog().Warning(GetSceneObject()->Name() +
                                        ":ShowTestSuite(), Disabled by RemoteSettings");
            return;
        }
    }
    --ClickCounter;
    if (ClickCounter > 0) return;
    GetSceneObject()->SetActive(true);
    ClickCounter = ClickCounterDefault;
    ++m_Showings;
    // Without a hub or its analytics manager the panel still opens and the showing is still
    // counted; just the event is left out.
    Managers* hub = Managers::IsInstanceNull() ? nullptr : Managers::Instance();
    if (hub && hub->Analytics)
        hub->Analytics->LogEvent("TestSuite", "ShowingAdsDebugButtons", "None", 0, {});
}

void AdsDebugButtons::HideTestSuite() {
    GetSceneObject()->SetActive(false);
}

bool AdsDebugButtons::OnUiAction(std::string_view action) {
    using Operation = void (AdsDebugButtons::*)();
    static constexpr std::pair<std::string_view, Operation> kActions[] = {
        {"ShowTestSuite", &AdsDebugButtons::ShowTestSuite},
        {"HideTestSuite", &AdsDebugButtons::HideTestSuite},
        {"ShowMediationDebugPanel", &AdsDebugButtons::ShowMediationDebugPanel},
        {"TestShowBanner", &AdsDebugButtons::TestShowBanner},
        {"TestFailBanner", &AdsDebugButtons::TestFailBanner},
        {"TestHideBanner", &AdsDebugButtons::TestHideBanner},
        {"TestDestroyBanner", &AdsDebugButtons::TestDestroyBanner},
        {"TestLoadInterstitial", &AdsDebugButtons::TestLoadInterstitial},
        {"TestShowInterstitial", &AdsDebugButtons::TestShowInterstitial},
        {"TestFailInterstitial", &AdsDebugButtons::TestFailInterstitial},
        {"TestShowRewardVideo", &AdsDebugButtons::TestShowRewardVideo},
        {"TestFailShowRewardVideo", &AdsDebugButtons::TestFailShowRewardVideo},
    };
    // Names must match exactly, case included. True means that the name was found, even when its
    // operation has an empty body; an unknown name gives false.
    for (const auto& [name, operation] : kActions)
        if (name == action) {
            (this->*operation)();
            return true;
        }
    return false;
}

void AdsDebugButtons::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ClickCounter", ClickCounter);
    engine::Field(v, "ClickCounterDefault", ClickCounterDefault);
}

}  // namespace ZantrelSDKSlim
