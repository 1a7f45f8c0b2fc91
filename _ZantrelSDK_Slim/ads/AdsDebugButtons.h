#pragma once
// AdsDebugButtons: a hidden panel of test buttons for the ads facade. Outside the editor it
// starts hidden; ShowTestSuite(), bound to a control in the scene, shows it after ClickCounter
// allowed taps while the remote switch IsTestSuiteEnabled is on (the editor does not ask the
// switch). The test buttons do nothing: no ad network is connected.
//
// Counters: the creation step sets ClickCounter to ClickCounterDefault. With the code's values
// (5, -1) the first tap then takes -1 as the default and shows the panel at once; a scene that
// sets ClickCounterDefault to n needs n allowed taps for each showing.
//
// Buttons bind to it in content like to any other receiver (m_OnClick with the operation's
// name): every operation below, HideTestSuite included, which switches the panel off again.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/Controls.h"

namespace ZantrelSDKSlim {

class AdsDebugButtons : public engine::Component, public engine::UiActionReceiver {
    DW_COMPONENT(AdsDebugButtons, "ZantrelSDKSlim.AdsDebugButtons")

public:
    int ClickCounter = 5;
    int ClickCounterDefault = -1;

    void ShowTestSuite();
    /// Switches the panel off; it shows again through ShowTestSuite.
    void HideTestSuite();

    void ShowMediationDebugPanel() {}
    void TestShowBanner() {}
    void TestFailBanner() {}
    void TestHideBanner() {}
    void TestDestroyBanner() {}
    void TestLoadInterstitial() {}
    void TestShowInterstitial() {}
    void TestFailInterstitial() {}
    void TestShowRewardVideo() {}
    void TestFailShowRewardVideo() {}

    /// Times the panel was shown; each showing also logs the analytics event "TestSuite" /
    /// "ShowingAdsDebugButtons" through the hub's analytics manager.
    int Showings() const { return m_Showings; }

    bool OnUiAction(std::string_view action) override;
    void OnCreated() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    int m_Showings = 0;
};

}  // namespace ZantrelSDKSlim
