/*
 * Tests the panel drawn behind an ad banner and the hidden set of ad debug buttons. Banner height
 * is first checked as a pure function of density and screen height, then through a small scene
 * where show, hide and screen-size changes drive the panel and a listener counts its
 * notifications. The debug half builds one button object per case, with the editor flag and remote
 * switch chosen beforehand, and taps it by direct calls. Both fixtures register something that
 * refers to themselves, a callback or a preference store, and withdraw it in their destructors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "_ZantrelSDK_Slim/ads/AdsBannerBgPanel.h"
#include "_ZantrelSDK_Slim/ads/AdsDebugButtons.h"
#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using ZantrelSDKSlim::AdsBannerBgPanel;
using ZantrelSDKSlim::AdsDebugButtons;

// The scale is dpi / 160, and the limits of 400 and 720 points are exclusive: a screen must be
// taller than the limit to get the next size. At 200 dpi the scale is 1.25, so 900 px is exactly
// 720 points and gives 50 points, or 62.5 px, expected as 62. A NaN density must still yield a
// usable height, 90 even for a 100 px screen.
TEST(BannerHeight, PointsByScreenHeightInDensityPoints) {
    struct Case {
        float dpi;
        int height;
        int pixels;
    };
    const Case cases[] = {
        {160, 800, 90},    // scale 1, taller than 720
        {160, 720, 50},    // exactly 720 x scale
        {160, 721, 90},    //
        {160, 400, 32},    // exactly 400 x scale
        {160, 401, 50},    //
        {480, 1920, 150},  // scale 3: 50 points
        {480, 2160, 150},  // exactly 720 x 3
        {480, 1200, 96},   // exactly 400 x 3: 32 points
        {200, 900, 62},    // 62.5 rounds to the even neighbour
        {std::numeric_limits<float>::quiet_NaN(), 100, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsBannerBgPanel::BannerHeightPixels(c.dpi, c.height), c.pixels)
            << c.dpi << " dpi, " << c.height << " px";
}

class BannerPanelTest : public kit_test::KitFixture {
protected:
    // The panel's references are filled in between Place and Awaken, so its start-up code already
    // finds the image, rect and canvas. The rect starts 10 units high, a value no banner size
    // produces here, so a resize is easy to tell.
    BannerPanelTest() {
        input = &m_World.Services().Emplace<engine::Input>(m_World);
        input->SetScreenSize(1080, 1920);
        input->SetDpi(480);
        camera = m_World.CreateObject("Main Camera")->AddComponent<engine::Camera>();
        engine::SceneObject* adsObject = m_World.CreateObject("AdsCanvas");
        adsCanvas = adsObject->AddComponent<engine::Canvas>();
        engine::SceneObject* panelObject = m_World.CreateObject("Panel", adsObject->GetTransform());
        rect = panelObject->AddComponent<engine::UiRect>();
        rect->SetSizeDelta({1080, 10});
        engine::SceneObject* imageObject =
            m_World.CreateObject("Image", panelObject->GetTransform());
        imageObject->AddComponent<engine::UiRect>();
        image = imageObject->AddComponent<engine::Image>();
        panel = test_support::TestWorld::Place<AdsBannerBgPanel>(panelObject);
        panel->BannerBgPanelImage = image;
        panel->m_RectTransform = rect;
        panel->m_AdsCanvas = adsCanvas;
        m_World.Awaken({panelObject});
        // A notification carrying some other panel adds 100 instead of 1, so it cannot pass for
        // one of the small counts the tests expect.
        token = AdsBannerBgPanel::StateUpdatedListeners().AddCallback(
            [this](AdsBannerBgPanel* p) { notified += p == panel ? 1 : 100; });
    }
    // The listener list is reached through the class, not the instance, and the callback captures
    // this fixture; left registered, it could be called after the fixture is gone.
    ~BannerPanelTest() override { AdsBannerBgPanel::StateUpdatedListeners().Remove(token); }

    engine::Input* input = nullptr;
    engine::Camera* camera = nullptr;
    engine::Canvas* adsCanvas = nullptr;
    engine::UiRect* rect = nullptr;
    engine::Image* image = nullptr;
    AdsBannerBgPanel* panel = nullptr;
    engine::EventToken token;
    int notified = 0;
};

// Hidden at start; shown sizes it and notifies; a screen change while shown notifies once per
// change, while hidden never.
TEST_F(BannerPanelTest, ShowsResizesOnScreenChangesAndNotifies) {
    EXPECT_FALSE(image->Enabled());
    Frame();
    EXPECT_EQ(notified, 0) << "the first frame's size change while hidden notifies nothing";

    // At 480 dpi the limits are 1200 and 2160 px, so the 1920 px screen falls in the 50-point
    // band: 50 x 3 = 150.
    panel->OnBannerShown("banner");
    EXPECT_TRUE(image->Enabled());
    EXPECT_EQ(rect->SizeDelta(), engine::Vec2(1080, 150)) << "width kept, 50 points at 3x";
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(m_Sink->Count("AdsBannerBgPanel: OnBannerShown"), 1);

    camera->SetPixelSize(1920, 1080);
    input->SetScreenSize(1920, 1080);
    // The first frame picks up the new size; the second, with nothing changed, shows that the
    // notification is not repeated.
    Frame();
    Frame();
    EXPECT_EQ(notified, 2) << "one notification for the one change";
    EXPECT_EQ(rect->SizeDelta().y, 96.0f) << "1080 px at 3x is 32 points";

    panel->OnBannerHidden("banner");
    EXPECT_FALSE(image->Enabled());
    EXPECT_EQ(notified, 3);
    // The count of 3 already includes the hiding itself, so this resize must add nothing.
    camera->SetPixelSize(1080, 1920);
    Frame();
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(m_Sink->Count("AdsBannerBgPanel: OnBannerHidden"), 1);
}

TEST_F(BannerPanelTest, HeightInTheMainCanvasUnits) {
    // The image is still disabled here, yet the height is reported: GetHeight depends on the rect
    // and on the object being active, not on the banner being shown.
    EXPECT_FLOAT_EQ(panel->GetHeight(), 10.0f) << "the only canvas is the main one too";
    // A main canvas drawn through a camera is preferred over the first listed.
    engine::SceneObject* mainObject = m_World.CreateObject("MainCanvas");
    auto* main = mainObject->AddComponent<engine::Canvas>();
    main->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
    main->SetScaleMode(engine::CanvasScaleMode::ScaleWithScreenSize);
    main->SetReferenceResolution({720, 1280});
    // Matching by height fixes this canvas at 1280 units tall whatever its width, which gives the
    // 150 x 1280 / 1920 conversion below.
    main->SetMatchWidthOrHeight(1);
    rect->SetSizeDelta({1080, 150});
    // Ads canvas 1920 units tall, main canvas 1280: 150 units become 100.
    EXPECT_FLOAT_EQ(panel->GetHeight(main), 100.0f);
    EXPECT_EQ(panel->GetHeight(nullptr), 0.0f);
    panel->GetSceneObject()->SetActive(false);
    EXPECT_EQ(panel->GetHeight(main), 0.0f);
}

// The error is expected once per call, so a failed search must not be remembered; a canvas added
// later can still be found.
TEST(BannerMainCanvas, NoCanvasIsAnErrorAndTriedAgain) {
    engine::World world;
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    auto* panel = world.CreateObject("Panel")->AddComponent<AdsBannerBgPanel>();
    EXPECT_EQ(panel->GetHeight(), 0.0f);
    EXPECT_EQ(panel->GetHeight(), 0.0f);
    EXPECT_EQ(sink->Count("AdsBannerBgPanel: Can't find main Canvas"), 2);
}

// The preference store belongs to this class while the world belongs to the base, so the store is
// destroyed first. The destructor therefore clears the service pointer before either goes.
class DebugButtonsTest : public kit_test::KitFixture {
protected:
    DebugButtonsTest() {
        m_World.Services().Set<engine::PrefStore>(&m_Prefs);
        m_Remote =
            m_World.CreateObject("Remote")->AddComponent<ZantrelSDKSlim::RemoteSettingsManager>();
        auto* hub = m_World.CreateObject("Managers")->AddComponent<ZantrelSDKSlim::Managers>();
        hub->Analytics =
            m_World.CreateObject("Analytics")->AddComponent<ZantrelSDKSlim::AnalyticsManager>();
    }
    ~DebugButtonsTest() override { m_World.Services().Set<engine::PrefStore>(nullptr); }

    // The editor flag and remote switch are set before Awaken because the object's initial
    // visibility is decided there. Both stay in force for later taps, until the next call changes
    // them.
    AdsDebugButtons* Make(int counter, int counterDefault, bool editor, bool remoteOn) {
        m_World.App().SetIsEditor(editor);
        m_Remote->FirebaseRemoteConfig.IsTestSuiteEnabled.SetValue(remoteOn);
        engine::SceneObject* object = m_World.CreateObject("AdsDebug");
        auto* buttons = test_support::TestWorld::Place<AdsDebugButtons>(object);
        buttons->ClickCounter = counter;
        buttons->ClickCounterDefault = counterDefault;
        m_World.Awaken({object});
        return buttons;
    }

    // The directory must be declared before the store, which is constructed from its path.
    test_support::TempDir m_Dir;
    engine::PrefStore m_Prefs{m_Dir.Path(), m_World.GetLog()};
    ZantrelSDKSlim::RemoteSettingsManager* m_Remote = nullptr;
};

TEST_F(DebugButtonsTest, RemoteSwitchOffOnlyWarns) {
    AdsDebugButtons* b = Make(5, 5, false, false);
    EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
    // Seven taps exceed the counter of 5, so the panel would have opened had blocked taps been
    // counted; each one only logs.
    for (int i = 0; i < 7; ++i)
        b->ShowTestSuite();
    EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(b->ClickCounter, 5);
    EXPECT_EQ(m_Sink->Count("AdsDebug:ShowTestSuite(), Disabled by RemoteSettings"), 7);
}

TEST_F(DebugButtonsTest, TapsNeededFollowTheCounters) {
    struct Case {
        int counter, counterDefault;
        bool editor, remote;
        int tapsToShow;
    };
    // The taps needed follow ClickCounterDefault, not the starting ClickCounter: 2 with a default
    // of 3 takes three taps, and a default of -1 opens on the first.
    const Case cases[] = {
        {5, -1, false, true, 1},  // code defaults: the first tap shows
        {5, 5, false, true, 5},   // scene default 5
        {2, 3, true, false, 3},   // the editor asks no remote switch
    };
    for (const Case& c : cases) {
        AdsDebugButtons* b = Make(c.counter, c.counterDefault, c.editor, c.remote);
        EXPECT_EQ(b->GetSceneObject()->ActiveSelf(), c.editor) << "hidden outside the editor";
        // In the editor the object starts visible, so it is switched off to let the taps alone
        // bring it back.
        b->GetSceneObject()->SetActive(false);
        for (int i = 1; i < c.tapsToShow; ++i)
            b->ShowTestSuite();
        EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
        b->ShowTestSuite();
        EXPECT_TRUE(b->GetSceneObject()->ActiveSelf()) << c.tapsToShow << " taps";
        EXPECT_EQ(b->Showings(), 1);
        EXPECT_EQ(m_Sink->Count("Analytics.LogEvent: TestSuite ShowingAdsDebugButtons None 0"), 1);
        // The sink is shared by all cases; clearing it keeps the expected event count at 1 for
        // each.
        m_Sink->Clear();
        EXPECT_EQ(b->ClickCounter, b->ClickCounterDefault);
        m_World.DestroyImmediate(b->GetSceneObject());
    }
}

// Buttons bind to the panel by operation name, as to any other receiver; Close switches the
// panel off and it opens again on the next allowed tap.
TEST_F(DebugButtonsTest, EveryOperationIsAnActionButtonsCanBindTo) {
    // With a default of -1 a single tap opens the panel, and the counter returns to -1 afterwards,
    // so the reopening below also takes one tap.
    AdsDebugButtons* b = Make(5, -1, false, true);
    for (const char* name :
         {"ShowMediationDebugPanel", "TestShowBanner", "TestFailBanner", "TestHideBanner",
          "TestDestroyBanner", "TestLoadInterstitial", "TestShowInterstitial",
          "TestFailInterstitial", "TestShowRewardVideo", "TestFailShowRewardVideo"})
        EXPECT_TRUE(b->OnUiAction(name)) << name;
    // One extra letter is enough to be refused: names must match exactly, and an unknown one
    // returns false.
    EXPECT_FALSE(b->OnUiAction("ShowTestSuites"));
    EXPECT_FALSE(b->GetSceneObject()->ActiveSelf()) << "the test operations show nothing";

    EXPECT_TRUE(b->OnUiAction("ShowTestSuite"));
    EXPECT_TRUE(b->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(b->OnUiAction("HideTestSuite"));
    EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(b->OnUiAction("ShowTestSuite"));
    EXPECT_TRUE(b->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(b->Showings(), 2);
}

}  // namespace
