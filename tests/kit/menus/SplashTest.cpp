#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiTypes.h"
#include "tests/kit/menus/MenusTestSupport.h"

namespace menus_test {
namespace {

using Frames = std::vector<int64_t>;
using ZantrelSDKSlim::SplashScreenManager;

/// The first frame at 60 fps whose time has reached `seconds`: a timeline made before the first
/// frame is at time n / 60 after frame n.
int64_t FrameAt(double seconds) {
    return static_cast<int64_t>(std::ceil(seconds * 60 - 1e-6));
}

constexpr double kIsFinishedAt = 1.0 + 1.75 + 0.5 + 1.25 * 0.5;
constexpr double kEnd = 1.0 + 1.75 + 0.5 + 1.25;

struct Build {
    bool background = true;
    bool logo = true;
    bool showSplash = true;
    bool showOnEditor = false;
    bool editor = false;
    /// The splash object sits under the hub instead of at the root.
    bool underHub = false;
};

/// The kit's rig with a splash object: a canvas, below it a hidden "SplashBackground" and, one
/// level deeper, "SplashLogo", each optional. Notes the frame of every moment of the splash.
class SplashScene {
public:
    explicit SplashScene(const Build& b) {
        rig.world.App().SetIsEditor(b.editor);
        root = rig.underHub(b.underHub);
        canvasObject = rig.world.CreateObject("SplashCanvas", root->GetTransform());
        TestWorld::Place<engine::Canvas>(canvasObject);
        if (b.background) AddBackground();
        if (b.logo) AddLogo();
        splash = TestWorld::Place<SplashScreenManager>(root);
        splashRef = splash;
        splash->ShowSplash = b.showSplash;
        splash->ShowSplashOnEditor = b.showOnEditor;
        splash->LogoFadeDelay = 1.0f;
        splash->LogoFadeDuration = 1.75f;
        splash->BackgroundFadeDelay = 0.5f;
        splash->BackgroundFadeDuration = 1.25f;
        splash->OnSplashScreenShownStart.AddCallback([this] { shownStart.push_back(Now()); });
        splash->OnSplashScreenShownFinished.AddCallback([this] {
            finished.push_back(Now());
            canvasOnAtFinish = canvasObject->ActiveSelf();
        });
    }

    void AddBackground() {
        engine::SceneObject* o =
            rig.world.CreateObject("SplashBackground", canvasObject->GetTransform());
        o->SetActive(false);
        background = TestWorld::Place<engine::Image>(o);
    }
    void AddLogo() {
        engine::SceneObject* holder =
            rig.world.CreateObject("Holder", canvasObject->GetTransform());
        logo = TestWorld::Place<engine::Image>(
            rig.world.CreateObject("SplashLogo", holder->GetTransform()));
        logoName =
            TestWorld::Place<engine::Text>(rig.world.CreateObject("Name", logo->GetTransform()));
        logoName->SetColor(engine::Color::White());
    }

    /// Plays frames up to frame `frame`, noting when IsFinished first reads true.
    void PlayTo(int64_t frame) {
        while (Now() < frame) {
            rig.Frame();
            SplashScreenManager* live = splashRef.Get();
            if (live && live->IsFinished && isFinishedAt < 0) isFinishedAt = Now();
        }
    }
    int64_t Now() const { return rig.world.GetTime().FrameCount(); }
    int ActiveTweens() {
        auto* tweens = rig.world.Services().Get<engine::tween::TweenManager>();
        return tweens ? tweens->ActiveCount() : 0;
    }

    struct Rig : MenusRig {
        engine::SceneObject* underHub(bool under) {
            return under ? Child("SplashScreenManager") : world.CreateObject("SplashScreen");
        }
    } rig;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* canvasObject = nullptr;
    engine::Image* background = nullptr;
    engine::Image* logo = nullptr;
    /// The logo's name, a text under the logo image.
    engine::Text* logoName = nullptr;
    SplashScreenManager* splash = nullptr;
    engine::Ref<SplashScreenManager> splashRef;
    /// A timeline a test started itself.
    engine::tween::Sequence timeline;
    Frames shownStart, finished;
    int64_t isFinishedAt = -1;
    bool canvasOnAtFinish = true;
};

TEST(SplashTest, TheTimelinePlaysEachMomentAtItsTimeAndEndsOnce) {
    SplashScene s({});
    s.rig.Awaken();
    EXPECT_FALSE(s.splash->IsFinished);
    EXPECT_TRUE(s.background->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(s.canvasObject->ActiveSelf());

    s.PlayTo(FrameAt(1.0));
    EXPECT_NEAR(s.logo->Alpha(), 1.0f, 1e-5) << "the logo waits LogoFadeDelay";
    EXPECT_NEAR(s.logoName->Alpha(), 1.0f, 1e-5);
    // The logo's name fades with it, frame by frame.
    for (int64_t f = FrameAt(1.0) + 1; f <= FrameAt(1.0 + 1.75); ++f) {
        s.PlayTo(f);
        EXPECT_NEAR(s.logoName->Alpha(), s.logo->Alpha(), 1e-5) << f;
    }
    EXPECT_EQ(s.logoName->Alpha(), 0.0f);
    s.PlayTo(FrameAt(1.0 + 1.75 + 0.5));
    EXPECT_EQ(s.logo->Alpha(), 0.0f);
    EXPECT_NEAR(s.background->Alpha(), 1.0f, 1e-5) << "the background BackgroundFadeDelay more";
    s.PlayTo(FrameAt(1.0 + 1.75 + 0.5) + 1);
    EXPECT_LT(s.background->Alpha(), 0.99f);
    s.PlayTo(FrameAt(kEnd + 1));

    EXPECT_EQ(s.shownStart, Frames{FrameAt(0.1)});
    EXPECT_EQ(s.isFinishedAt, FrameAt(kIsFinishedAt)) << "half-way through the background's fade";
    EXPECT_EQ(s.finished, Frames{FrameAt(kEnd)}) << "completion and its kill end it once";
    EXPECT_FALSE(s.canvasOnAtFinish) << "the canvas goes off before the callback";
    EXPECT_EQ(s.background->Alpha(), 0.0f);
    EXPECT_EQ(s.ActiveTweens(), 0);
}

// Without a logo or a background their fades are left out; the callbacks keep their times, and
// the end comes with the last of what is left (the inserted IsFinished moment at least).
TEST(SplashTest, MissingImagesKeepTheCallbackTimes) {
    struct Case {
        bool background, logo;
        double end;
    };
    const Case cases[] = {
        // Without the logo the background fades from 1.5 s to 2.75 s, before the IsFinished
        // moment, which then ends the timeline.
        {true, false, kIsFinishedAt},
        {false, true, kIsFinishedAt},
        {false, false, kIsFinishedAt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("background ") + (c.background ? "yes" : "no") + ", logo " +
                     (c.logo ? "yes" : "no"));
        SplashScene s({.background = c.background, .logo = c.logo});
        s.rig.Awaken();
        s.PlayTo(FrameAt(kEnd + 1));
        EXPECT_EQ(s.shownStart, Frames{FrameAt(0.1)});
        EXPECT_EQ(s.isFinishedAt, FrameAt(kIsFinishedAt));
        EXPECT_EQ(s.finished, Frames{FrameAt(c.end)});
        EXPECT_FALSE(s.canvasObject->ActiveSelf());
    }
}

// Each flag counts where it belongs; when neither does, nothing at all happens.
TEST(SplashTest, TheFlagsDecideWhetherItPlaysAndOffMeansNothingIsBuilt) {
    struct Case {
        bool editor, showSplash, showOnEditor, plays;
    };
    const Case cases[] = {{false, true, false, true},   {false, false, true, false},
                          {true, false, true, true},    {true, true, false, false},
                          {false, false, false, false}, {true, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.editor ? "editor" : "device") + " ShowSplash " +
                     std::to_string(c.showSplash) + " ShowSplashOnEditor " +
                     std::to_string(c.showOnEditor));
        SplashScene s(
            {.showSplash = c.showSplash, .showOnEditor = c.showOnEditor, .editor = c.editor});
        s.rig.Awaken();
        EXPECT_EQ(s.splash->IsFinished, !c.plays);
        EXPECT_EQ(s.ActiveTweens() > 0, c.plays);
        s.PlayTo(FrameAt(kEnd + 1));
        EXPECT_EQ(s.finished.size(), c.plays ? 1u : 0u);
        EXPECT_EQ(s.shownStart.size(), c.plays ? 1u : 0u);
        EXPECT_EQ(s.canvasObject->ActiveSelf(), !c.plays) << "left as the scene has it";
        EXPECT_EQ(s.background->GetSceneObject()->ActiveSelf(), c.plays);
        EXPECT_TRUE(s.splash->IsFinished);
    }
}

// However the timeline dies before its end, the canvas goes off and the finished callback runs,
// once, at that moment: at once for a kill, in the destroy phase for a destroyed manager.
TEST(SplashTest, AKilledTimelineStillSwitchesTheCanvasOffAndCallsFinished) {
    struct Case {
        const char* how;
        std::function<void(SplashScene&)> kill;
        int64_t endsInFrame;
    };
    const Case cases[] = {
        {"Kill", [](SplashScene& s) { s.timeline.Kill(); }, 59},
        {"KillAll", [](SplashScene& s) { engine::tween::Tweens(s.rig.world).KillAll(); }, 59},
        {"game reset", [](SplashScene& s) { s.rig.game->ResetGame(); }, 59},
        {"level reset", [](SplashScene& s) { s.rig.game->ResetLevel(); }, 59},
        {"destroyed", [](SplashScene& s) { s.rig.world.Destroy(s.root); }, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const bool byHand = std::string(c.how) == "Kill";
        SplashScene s({.showSplash = !byHand});
        s.rig.Awaken();
        if (byHand) s.timeline = s.splash->showSplash();
        s.PlayTo(59);
        c.kill(s);
        s.PlayTo(60);
        EXPECT_EQ(s.finished, Frames{c.endsInFrame});
        EXPECT_FALSE(s.canvasOnAtFinish);
        if (s.splashRef) {
            EXPECT_FALSE(s.splash->IsFinished) << "its moment was never reached";
        }
        s.PlayTo(FrameAt(kEnd + 1));
        EXPECT_EQ(s.finished, Frames{c.endsInFrame});
    }
}

// One reference per call, canvas first: creation fills every one the scene has, references to
// parts added later need further calls.
TEST(SplashTest, InitRefsFillsOneMissingReferencePerCall) {
    SplashScene s({.background = false, .logo = false, .showSplash = false});
    s.rig.Awaken();
    s.AddBackground();
    s.AddLogo();
    s.rig.world.Awaken({s.background->GetSceneObject(), s.logo->GetSceneObject()});

    s.splash->initRefs();  // the background
    s.splash->showSplash();
    EXPECT_TRUE(s.background->GetSceneObject()->ActiveSelf());
    s.PlayTo(FrameAt(kEnd + 1));
    EXPECT_EQ(s.logo->Alpha(), 1.0f) << "no logo yet";
    EXPECT_EQ(s.background->Alpha(), 0.0f);
    EXPECT_FALSE(s.canvasObject->ActiveSelf()) << "the canvas was found at creation";

    s.splash->initRefs();  // the logo
    s.splash->showSplash();
    s.PlayTo(2 * FrameAt(kEnd + 1));
    EXPECT_EQ(s.logo->Alpha(), 0.0f);
    EXPECT_EQ(s.finished.size(), 2u);
}

// The hub finds the splash among its children when its reference is empty.
TEST(SplashTest, TheHubFindsTheSplashAmongItsChildren) {
    SplashScene s({.underHub = true});
    s.rig.Awaken();
    EXPECT_FALSE(s.rig.hub->SplashScreen);
    s.rig.hub->Reset();
    EXPECT_EQ(s.rig.hub->SplashScreen.Get(), s.splash);
}

// Through the loader: the scene's values replace the defaults, the hub's reference is the
// scene's, and the references are found by name.
TEST(SplashSceneTest, ASceneFileSplashPlaysWithItsValues) {
    engine::World world;
    auto log = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(log);
    ZantrelSDKSlim::RegisterKitTypes(world.Types());
    engine::RegisterUiTypes(world.Types());
    engine::SceneLoader loader(world, TEST_CONTENT_DIR);
    ASSERT_TRUE(world.LoadSceneNow("Splash"));

    auto* hub = ZantrelSDKSlim::Managers::Instance();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hub->SplashScreen);
    SplashScreenManager* splash = hub->SplashScreen.Get();
    EXPECT_EQ(SplashScreenManager::Instance(), splash);
    EXPECT_FALSE(splash->IsFinished);
    engine::SceneObject* canvas = world.FindObject("Managers/Splash/Canvas");
    engine::SceneObject* logo = world.FindObject("Managers/Splash/Canvas/Frame/SplashLogo");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(logo, nullptr);

    // The logo goes in its first second, the background in the next.
    for (int i = 0; i < 60; ++i)
        world.StepSeconds(1.0 / 60);
    EXPECT_EQ(logo->GetComponent<engine::Image>()->Alpha(), 0.0f);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_FALSE(splash->IsFinished);
    for (int i = 0; i < 60; ++i)
        world.StepSeconds(1.0 / 60);
    EXPECT_TRUE(splash->IsFinished);
    EXPECT_FALSE(canvas->ActiveSelf());
}

}  // namespace
}  // namespace menus_test
