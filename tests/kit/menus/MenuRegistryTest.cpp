#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "engine/scene/SceneLoader.h"
#include "tests/kit/menus/MenusTestSupport.h"

namespace menus_test {
namespace {

class MenuRegistryTest : public ::testing::Test {
protected:
    /// Two hidden screens whose objects are not named after their classes.
    void TwoScreens() {
        alpha = rig.AddScreen<Screen_Alpha>("AlphaPanel");
        beta = rig.AddScreen<Screen_Beta>("BetaPanel");
    }
    void Start() {
        rig.Start();
        rig.TakeSteps();
    }
    bool Shown(const MenuScreenBase* screen) const {
        return screen->GetSceneObject()->ActiveSelf();
    }

    MenusRig rig;
    Screen_Alpha* alpha = nullptr;
    Screen_Beta* beta = nullptr;
};

// The registry files screens below it by class name, active or not, at any depth; the first of
// a class keeps the name, and screens found active are filed with an error each.
TEST_F(MenuRegistryTest, CreationFilesScreensByClassNameAndReportsDuplicatesAndOpenScreens) {
    engine::SceneObject* group = rig.world.CreateObject("Group", rig.screensObject->GetTransform());
    alpha = rig.AddScreen<Screen_Alpha>("AlphaPanel", false, group);
    rig.AddScreen<Screen_Alpha>("AlphaCopy");
    beta = rig.AddScreen<Screen_Beta>("BetaPanel", true);
    Start();

    EXPECT_EQ(rig.menus->MenuScreensRefs.Get(), rig.registry);
    ASSERT_EQ(rig.registry->MenuScreenList.size(), 2u);
    EXPECT_EQ(rig.registry->MenuScreenList.Find("Screen_Alpha"), alpha);
    EXPECT_EQ(rig.registry->MenuScreenList.Find("Screen_Beta"), beta);
    EXPECT_EQ(rig.Errors(),
              (Lines{"Menu Screen already in the game. Plese remove duplicates. Menu Name - "
                     "'AlphaCopy' (Screen_Alpha)",
                     "BetaPanel Screen is Opened. Is this correct?"}));
    EXPECT_TRUE(rig.registry->ScreensList.empty()) << "only reloadScreensList fills the list";
}

// Each step is a virtual call on the screen, so the whole chain shows in the journal; the
// manager records object names, and only a completed open counts.
TEST_F(MenuRegistryTest, OpenAndCloseRunTheirFullChainsAndRecordObjectNames) {
    TwoScreens();
    Start();

    rig.menus->OpenMenuScreen("Screen_Alpha");
    EXPECT_EQ(rig.TakeSteps(),
              (Lines{"AlphaPanel.Open", "AlphaPanel.OnScreenOpenStart",
                     "menus.OpenStart(AlphaPanel)", "AlphaPanel.OpenAnim", "AlphaPanel.OnEnabled",
                     "AlphaPanel.OnScreenOpenEnd", "menus.OpenEnd(AlphaPanel)"}));
    EXPECT_TRUE(Shown(alpha));
    EXPECT_EQ(rig.menus->OpenedScreens, Lines{"AlphaPanel"});
    EXPECT_TRUE(rig.menus->IsScreenOpened("Screen_Alpha"));
    EXPECT_FALSE(rig.menus->IsScreenOpened("Screen_Beta"));

    rig.menus->CloseMenuScreen("Screen_Alpha");
    EXPECT_EQ(rig.TakeSteps(), (Lines{"AlphaPanel.Close", "AlphaPanel.OnScreenCloseStart",
                                      "menus.CloseStart(AlphaPanel)", "AlphaPanel.CloseAnim",
                                      "AlphaPanel.OnDisabled", "AlphaPanel.OnScreenCloseEnd",
                                      "menus.CloseEnd(AlphaPanel)"}));
    EXPECT_FALSE(Shown(alpha));
    EXPECT_TRUE(rig.menus->OpenedScreens.empty());
    EXPECT_EQ(rig.Errors(), Lines{});
}

TEST_F(MenuRegistryTest, AScreenOpenedTwiceNeedsTwoCloses) {
    TwoScreens();
    Start();

    rig.menus->OpenMenuScreen("Screen_Alpha");
    rig.menus->OpenMenuScreen("Screen_Beta");
    rig.menus->OpenMenuScreen("Screen_Alpha");
    EXPECT_EQ(rig.menus->OpenedScreens, (Lines{"AlphaPanel", "BetaPanel", "AlphaPanel"}));

    rig.menus->CloseMenuScreen("Screen_Alpha");
    EXPECT_EQ(rig.menus->OpenedScreens, (Lines{"BetaPanel", "AlphaPanel"}))
        << "one close takes the first record only";
    EXPECT_TRUE(rig.menus->IsScreenOpened("Screen_Alpha"));
    EXPECT_FALSE(Shown(alpha)) << "the screen itself is hidden all the same";

    rig.menus->CloseMenuScreen("Screen_Alpha");
    EXPECT_FALSE(rig.menus->IsScreenOpened("Screen_Alpha"));
    EXPECT_TRUE(rig.menus->IsScreenOpened("Screen_Beta"));
}

struct UnknownCase {
    const char* what;
    void (*call)(MenuManagerBase&, const std::string&);
    const char* error;  // "{}" stands for the name
};
const UnknownCase kUnknownCases[] = {
    {"open", [](MenuManagerBase& m, const std::string& n) { m.OpenMenuScreen(n); },
     "Can't open {} Menu. Null Ref."},
    {"close", [](MenuManagerBase& m, const std::string& n) { m.CloseMenuScreen(n); },
     "Can't close {} Menu. Null Ref."},
    {"ask", [](MenuManagerBase& m, const std::string& n) { EXPECT_FALSE(m.IsScreenOpened(n)); },
     "Can't check {} Menu. Null Ref."},
};

std::string Expand(const char* pattern, const std::string& name) {
    std::string out = pattern;
    out.replace(out.find("{}"), 2, name);
    return out;
}

// Unknown names, and any name before the registry exists, log their error and change nothing.
TEST_F(MenuRegistryTest, UnknownNamesAndAMissingRegistryLogTheirErrorAndChangeNothing) {
    TwoScreens();
    Start();
    rig.menus->OpenMenuScreen("Screen_Beta");
    rig.TakeSteps();
    for (const UnknownCase& c : kUnknownCases) {
        SCOPED_TRACE(c.what);
        for (const std::string name : {"Screen_Gamma", "BetaPanel", ""}) {
            rig.log->Clear();
            c.call(*rig.menus, name);
            EXPECT_EQ(rig.Errors(), Lines{Expand(c.error, name)});
            EXPECT_EQ(rig.menus->OpenedScreens, Lines{"BetaPanel"});
            EXPECT_TRUE(Shown(beta));
        }
        rig.log->Clear();
        engine::Ref<MenuScreensRefs> registry = rig.menus->MenuScreensRefs;
        rig.menus->MenuScreensRefs.Reset();
        c.call(*rig.menus, "Screen_Beta");
        EXPECT_EQ(rig.Errors(), Lines{Expand(c.error, "Screen_Beta")});
        EXPECT_TRUE(Shown(beta));
        rig.menus->MenuScreensRefs = registry;
    }
    EXPECT_EQ(rig.TakeSteps(), Lines{}) << "no chain ran";
}

// CloseAll runs every registered screen's chain in order of registration, hidden ones included;
// the hidden one's record removal finds nothing to remove.
TEST_F(MenuRegistryTest, CloseAllRunsEveryChainEvenOnHiddenScreens) {
    TwoScreens();
    Start();
    rig.menus->OpenMenuScreen("Screen_Beta");
    rig.TakeSteps();

    rig.menus->CloseAll();
    Lines steps = rig.TakeSteps();
    Lines notifications;
    for (const std::string& s : steps)
        if (s.rfind("menus.", 0) == 0) notifications.push_back(s);
    EXPECT_EQ(notifications, (Lines{"menus.CloseStart(AlphaPanel)", "menus.CloseEnd(AlphaPanel)",
                                    "menus.CloseStart(BetaPanel)", "menus.CloseEnd(BetaPanel)"}));
    EXPECT_TRUE(rig.menus->OpenedScreens.empty());
    EXPECT_FALSE(Shown(alpha));
    EXPECT_FALSE(Shown(beta));

    rig.menus->MenuScreensRefs.Reset();
    rig.menus->CloseAll();
    EXPECT_EQ(rig.TakeSteps(), Lines{});
    EXPECT_EQ(rig.Errors(), Lines{}) << "without a registry CloseAll is silent";
}

// A game reset empties the records and puts every screen in its reset look, outside the chains;
// a level reset leaves the menus alone, and so does a game reset once the manager is off.
TEST_F(MenuRegistryTest, GameResetHidesHideOnResetScreensShowsTheOthersAndForgetsEveryOpen) {
    TwoScreens();
    beta->HideOnReset = false;
    Start();
    rig.menus->OpenMenuScreen("Screen_Alpha");
    rig.menus->OpenMenuScreen("Screen_Alpha");

    rig.game->ResetLevel();
    EXPECT_EQ(rig.menus->OpenedScreens, (Lines{"AlphaPanel", "AlphaPanel"}));
    EXPECT_TRUE(Shown(alpha));
    rig.TakeSteps();

    rig.game->ResetGame();
    EXPECT_TRUE(rig.menus->OpenedScreens.empty());
    EXPECT_FALSE(Shown(alpha));
    EXPECT_TRUE(Shown(beta));
    EXPECT_FALSE(rig.menus->IsScreenOpened("Screen_Beta")) << "shown directly, not opened";
    EXPECT_EQ(rig.TakeSteps(), (Lines{"AlphaPanel.OnDisabled", "BetaPanel.OnEnabled"}));

    rig.menus->OpenMenuScreen("Screen_Alpha");
    rig.menus->GetSceneObject()->SetActive(false);
    rig.game->ResetGame();
    EXPECT_EQ(rig.menus->OpenedScreens, Lines{"AlphaPanel"});
    EXPECT_TRUE(Shown(alpha));
}

// reloadScreensList takes the direct children in order, a none for a child without a screen;
// HideAllScreens hides what the list holds, without chains or records.
TEST_F(MenuRegistryTest, ReloadedListHoldsDirectChildrenAndHideAllHidesThemSilently) {
    alpha = rig.AddScreen<Screen_Alpha>("AlphaPanel", true);
    rig.world.CreateObject("Decoration", rig.screensObject->GetTransform());
    engine::SceneObject* group = rig.world.CreateObject("Group", rig.screensObject->GetTransform());
    beta = rig.AddScreen<Screen_Beta>("BetaPanel", true, group);
    Start();
    rig.menus->OpenMenuScreen("Screen_Alpha");
    rig.TakeSteps();

    rig.registry->reloadScreensList();
    ASSERT_EQ(rig.registry->ScreensList.size(), 3u);
    EXPECT_EQ(rig.registry->ScreensList[0].Get(), alpha);
    EXPECT_FALSE(rig.registry->ScreensList[1]);
    EXPECT_FALSE(rig.registry->ScreensList[2]) << "a grandchild is not a direct child";

    rig.registry->HideAllScreens();
    EXPECT_FALSE(Shown(alpha));
    EXPECT_TRUE(Shown(beta));
    EXPECT_EQ(rig.TakeSteps(), Lines{"AlphaPanel.OnDisabled"});
    EXPECT_EQ(rig.menus->OpenedScreens, Lines{"AlphaPanel"});
}

// The kit's types by their scene names: a manager, a registry, an open screen and a nested
// duplicate.
TEST(MenuSceneTest, ASceneFileBuildsTheRegistryThroughTheLoader) {
    engine::World world;
    auto log = std::make_shared<engine::CaptureSink>();
    world.GetLog().AddSink(log);
    ZantrelSDKSlim::RegisterKitTypes(world.Types());
    world.Types().RegisterComponent<Screen_Alpha>();
    world.Types().RegisterComponent<Screen_Beta>();
    engine::SceneLoader loader(world, TEST_CONTENT_DIR);
    ASSERT_TRUE(world.LoadSceneNow("Menus"));

    auto* menus = MenuManagerBase::Instance();
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->TypeName(), "ZantrelSDKSlim.MenuManager");
    ASSERT_TRUE(menus->MenuScreensRefs);
    EXPECT_EQ(menus->MenuScreensRefs->GetSceneObject()->Name(), "Screens");
    MenuScreenBase* gameOver = menus->MenuScreensRefs->MenuScreenList.Find("Screen_Alpha");
    ASSERT_NE(gameOver, nullptr);
    EXPECT_EQ(gameOver->Name(), "GameOverPanel");
    EXPECT_FALSE(gameOver->HideOnReset);
    Lines errors;
    for (const auto& line : log->Lines())
        if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    EXPECT_EQ(errors, (Lines{"WelcomePanel Screen is Opened. Is this correct?",
                             "Menu Screen already in the game. Plese remove duplicates. Menu "
                             "Name - 'SecondGameOver' (Screen_Alpha)"}));

    menus->OpenMenuScreen("Screen_Alpha");
    EXPECT_TRUE(menus->IsScreenOpened("Screen_Alpha"));
    EXPECT_EQ(menus->OpenedScreens, Lines{"GameOverPanel"});
}

}  // namespace
}  // namespace menus_test
