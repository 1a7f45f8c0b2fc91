// The cross-promotion panel on the kit's lifecycle: when it shows over two launches, its slide,
// its records and texts, its video and its store link.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/UrlOpener.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/kit/KitHub.h"

// The kit cannot see the game: a stand-in game manager that can announce a level load alone.
namespace ZantrelSDKSlim {
class GameManager : public GameManagerV1::GameManagerBase {
    DW_COMPONENT(GameManager, "ZantrelSDKSlim.GameManager")

public:
    void AnnounceLoad() { LevelLoaded(); }
};
}  // namespace ZantrelSDKSlim

namespace {

using test_support::TestWorld;
using ZantrelSDKSlim::AdConfiguration;
using ZantrelSDKSlim::CrossPromoVid;

class CrossPromoTest : public ::testing::Test {
protected:
    /// One launch: `launchesBefore` earlier launches stored, the panel built as the scene does.
    void Launch(int launchesBefore, bool showOnFirstLaunch = false) {
        rig = std::make_unique<test_support::KitWorld<ZantrelSDKSlim::GameManager>>();
        engine::World& world = rig->world;
        // The panel as a window shows it: its video is decoded into pictures.
        world.Services().Set<engine::VideoPictures>(&pictures);
        if (launchesBefore > 0) rig->Prefs().SetInt("GameLaunchCount", launchesBefore);
        engine::tween::Tweens(world);

        engine::SceneObject* root = world.CreateObject("CrossPromo");
        TestWorld::Place<engine::UiRect>(root);
        promo = TestWorld::Place<CrossPromoVid>(root);
        engine::SceneObject* window = world.CreateObject("Window", root->GetTransform());
        windowRect = TestWorld::Place<engine::UiRect>(window);
        windowRect->SetAnchoredPosition3D({180, 40, 0});
        engine::SceneObject* video = world.CreateObject("Video", window->GetTransform());
        TestWorld::Place<engine::UiRect>(video);
        videoImage = TestWorld::Place<engine::Image>(video);
        videoButton = TestWorld::Place<engine::Button>(video);
        player = TestWorld::Place<engine::VideoPlayer>(video);
        player->SetTargetImage(videoImage);
        engine::SceneObject* text = world.CreateObject("Text", window->GetTransform());
        promoText = TestWorld::Place<engine::Text>(text);
        playButton =
            TestWorld::Place<engine::Button>(world.CreateObject("Play", window->GetTransform()));
        closeButton =
            TestWorld::Place<engine::Button>(world.CreateObject("Close", window->GetTransform()));

        promo->m_PlayBtn = playButton;
        promo->m_CloseBtn = closeButton;
        promo->m_Parent = windowRect;
        promo->m_Promotext = promoText;
        promo->m_VideoPlayer = player;
        promo->m_PromoTexts = {"first text", "second text"};
        promo->ShowOnFirstLaunch = showOnFirstLaunch;
        for (const char* name : {"sky", "forest"}) {
            auto clip = std::make_unique<engine::VideoClip>();
            clip->File = std::string("videos/promo_") + name + ".mp4";
            auto* clipAsset = static_cast<engine::VideoClip*>(world.AddAsset(std::move(clip)));
            auto ad = std::make_unique<AdConfiguration>();
            ad->AndroidAppID = std::string("com.example.") + name;
            ad->VideoClip = clipAsset;
            promo->m_AdConfigs.push_back(
                static_cast<AdConfiguration*>(world.AddAsset(std::move(ad))));
        }
        rig->Start();
    }
    bool Shown() const { return promo->GetSceneObject()->ActiveSelf(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rig->Frame();
    }
    /// A level played to its end and the next one loaded, as the level session does.
    void Complete() {
        rig->game->LevelStarted();
        rig->game->LevelCompleted();
        rig->game->ResetLevel();
    }
    void Fail() {
        rig->game->LevelStarted();
        rig->game->GameOver(true);
        rig->game->ResetLevel();
    }

    engine::DecodedPictures pictures;  // outlives the rig's world
    std::unique_ptr<test_support::KitWorld<ZantrelSDKSlim::GameManager>> rig;
    CrossPromoVid* promo = nullptr;
    engine::UiRect* windowRect = nullptr;
    engine::Image* videoImage = nullptr;
    engine::Button* videoButton = nullptr;
    engine::VideoPlayer* player = nullptr;
    engine::Text* promoText = nullptr;
    engine::Button* playButton = nullptr;
    engine::Button* closeButton = nullptr;
};

TEST_F(CrossPromoTest, FirstLaunchShowsOnlyAfterTheThirdCompletion) {
    Launch(0);
    EXPECT_FALSE(Shown()) << "off at start and not shown by the first load";
    Complete();
    Complete();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(promo->GameWonCounter(), 2);
    Complete();
    EXPECT_TRUE(Shown()) << "the third completion brings it on the next load";
    EXPECT_EQ(promo->GameWonCounter(), 0);
    rig->game->LevelStarted();
    EXPECT_FALSE(Shown()) << "never over a level in play";
}

TEST_F(CrossPromoTest, FirstLaunchWithShowOnFirstLaunchIsOnAtStart) {
    Launch(0, true);
    EXPECT_TRUE(Shown());
}

TEST_F(CrossPromoTest, SecondLaunchShowsOnEveryLoadUntilClosedThenCounts) {
    Launch(1);
    EXPECT_TRUE(Shown()) << "the first load shows it";
    rig->game->LevelStarted();
    EXPECT_FALSE(Shown());
    rig->game->LevelCompleted();
    rig->game->ResetLevel();
    EXPECT_TRUE(Shown()) << "and the next load again";

    closeButton->OnPointerClick({});
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(promo->StartCounters());
    Fail();
    Complete();
    Fail();
    EXPECT_FALSE(Shown()) << "two failures and a completion are not enough";
    Fail();
    EXPECT_TRUE(Shown()) << "the third final failure brings it back";
    EXPECT_FALSE(promo->StartCounters());
    rig->game->LevelStarted();
    rig->game->ResetLevel();
    EXPECT_TRUE(Shown()) << "showing on every load again until the next close";
}

// The slide runs from the mirrored x to the authored x in 0.25 s of unscaled time; a second
// showing during it does not start another.
TEST_F(CrossPromoTest, SlideInIsNotRestartedByASecondShowing) {
    Launch(1);
    ASSERT_TRUE(Shown());
    auto& tweens = engine::tween::Tweens(rig->world);
    rig->world.GetTime().SetTimeScale(0);  // unscaled: the slide goes on
    Frames(6);
    const float before = windowRect->AnchoredPosition3D().x;
    EXPECT_GT(before, -180.0f);
    EXPECT_LT(before, 180.0f);
    rig->game->AnnounceLoad();
    EXPECT_EQ(windowRect->AnchoredPosition3D().x, before) << "not sent back to the start";
    Frames(1);
    EXPECT_GT(windowRect->AnchoredPosition3D().x, before);
    Frames(12);
    EXPECT_FLOAT_EQ(windowRect->AnchoredPosition3D().x, 180.0f);
    EXPECT_FALSE(
        tweens.IsTweeningId(static_cast<std::int64_t>(windowRect->GetSceneObject()->InstanceId())));
}

// Each activation picks a record and a text; the video decodes into the panel's image; the play
// button and a tap on the video open the record's store page.
TEST_F(CrossPromoTest, ActivationFillsThePanelAndPlayOpensTheStore) {
    Launch(1);
    ASSERT_NE(promo->CurrentAd(), nullptr);
    std::set<std::string> texts{"first text", "second text"};
    EXPECT_TRUE(texts.count(promoText->GetText()));
    EXPECT_EQ(player->Clip().Get(), promo->CurrentAd()->VideoClip.Get());
    Frames(30);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_GE(player->FramesDecoded(), 7) << "15 frames a second, decoded headless";
    ASSERT_TRUE(videoImage->Pixels());
    EXPECT_EQ(videoImage->Pixels()->width, 320);
    EXPECT_EQ(videoImage->Pixels()->height, 180);

    auto& opened = engine::HeadlessUrlRecorder();
    opened.Clear();
    playButton->OnPointerClick({});
    videoButton->OnPointerClick({});
    const std::string link = "market://details?id=" + promo->CurrentAd()->AndroidAppID;
    EXPECT_EQ(opened.Opened(), (std::vector<std::string>{link, link}));
    EXPECT_TRUE(Shown()) << "the panel stays open";

    // Both records come up over a few showings (the world's seed makes it repeatable).
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        rig->game->LevelStarted();
        rig->game->ResetLevel();
        seen.insert(promo->CurrentAd()->AndroidAppID);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(CrossPromoAlone, WithoutAGameManagerItSaysSoAndFollowsNoLevel) {
    engine::World world;
    auto sink = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(sink);
    world.CreateObject("CrossPromo")->AddComponent<CrossPromoVid>();
    EXPECT_EQ(
        sink->Count(
            "Not Found [AnalyticsManager] in the scene. Please add before adding this prefab."),
        1);
}

}  // namespace
