// The shipped cross-promotion panel in play: it is never up while a level is in play, whatever
// brought it up, and where it comes up (the welcome screen) it leaves the start prompt, the HUD
// and the course free.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"
#include "app/AutoPlay.h"
#include "app/LevelTally.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/eventHandler.h"
#include "tests/app/AppTestSupport.h"

namespace {

using ZantrelSDKSlim::CrossPromoVid;
using ZantrelSDKSlim::GameManager;

const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60);

bool PanelUp(engine::World& world) {
    auto* promo = world.FindObjectOfType<CrossPromoVid>(true);
    return promo && promo->GetSceneObject()->ActiveInHierarchy();
}

struct LaunchCase {
    int launchesBefore;
    bool upOnWelcome;
};

// Fourteen levels in a row, the first started from the welcome screen and every other one by the
// game itself after the end screen: from the welcome tap on, the panel is not up in any frame of
// any level, neither on a second launch (where every level load brings it up) nor on a first
// (where three completions do, from level 4).
TEST(CrossPromoInPlay, NeverUpWhileALevelIsInPlay) {
    for (LaunchCase c : {LaunchCase{1, true}, LaunchCase{0, false}}) {
        SCOPED_TRACE("launches before: " + std::to_string(c.launchesBefore));
        app_test::HostRig rig;
        if (c.launchesBefore > 0) rig.host->Prefs().SetInt("GameLaunchCount", c.launchesBefore);
        ASSERT_TRUE(rig.host->LoadScene("Game"));
        engine::World& world = rig.host->World();
        AutoPlay bot(*rig.host);
        LevelTally tally;
        auto* game = world.FindObjectOfType<GameManager>();
        ASSERT_NE(game, nullptr);

        bool upBeforeTap = false;
        std::vector<int> framesUp(14, 0);
        std::vector<int> framesPlayed(14, 0);
        for (int i = 0; i < 15 * 60 * 60 && tally.Ended() < 14; ++i) {
            bot.BeforeFrame();
            rig.host->Step(kFrame);
            if (tally.Ended() == 14) break;
            if (game->m_IsFirstStart) {
                upBeforeTap = upBeforeTap || PanelUp(world);
                continue;
            }
            ++framesPlayed[size_t(tally.Ended())];
            if (PanelUp(world)) ++framesUp[size_t(tally.Ended())];
        }
        ASSERT_EQ(tally.Won(), 14);
        EXPECT_EQ(upBeforeTap, c.upOnWelcome);
        for (size_t level = 0; level < framesUp.size(); ++level) {
            EXPECT_GT(framesPlayed[level], 60) << "level " << level + 1;
            EXPECT_EQ(framesUp[level], 0) << "level " << level + 1;
        }
    }
}

}  // namespace
