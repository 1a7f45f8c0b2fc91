#include "tests/support/game/GameWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"
#include "game/screens/HUDManager.h"
#include "game/screens/InputManager.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/kit/KitHub.h"

namespace test_support {

namespace {

constexpr const char* kScene = "scenes/Game.json";

/// Journals each screen that begins to open, by its class name ("Screen_LevelFailed").
class RecordingMenuManager final : public ZantrelSDKSlim::MenuManager {
    DW_COMPONENT(RecordingMenuManager, "Test.RecordingMenuManager")

public:
    // Static because the scene loader creates the manager, which leaves no moment to hand an
    // instance its journal before it is in use. Load sets it for whichever world is loading.
    static inline Journal* journal = nullptr;
    void OnMenu_ScreenOpenStart(ZantrelSDKSlim::MenuManagerV1::MenuScreenBase* screen) override {
        // Written before the base handler runs, so the screen's line precedes anything that
        // handler causes to be journaled.
        if (journal) journal->Add(std::string(screen->ClassName()));
        MenuManager::OnMenu_ScreenOpenStart(screen);
    }
};

}  // namespace

GameWorld::GameWorld(TestWorldOptions options) : TestWorld(std::move(options)) {
    engine::TypeRegistry& types = world.Types();
    engine::RegisterUiTypes(types);
    engine::RegisterRenderTypes(types);
    engine::RegisterPhysicsTypes(types);
    RegisterGameTypes(types);
    // The overrides at the end of this constructor put these two type names into the scene, so
    // both must be registered before it loads.
    types.RegisterComponent<RecordingAnalytics>();
    types.RegisterComponent<RecordingMenuManager>();
    Prefs();
    Loader();
    Input();
    Ui();
    // The remote values answer at once, with nothing that changes the shipped defaults.
    Recording().remoteConfig.Answer({true, {}, nlohmann::json::object(), {}});
    engine::PhysicsOf(world);
    engine::tween::Tweens(world);
    world.SetWaitForDeliveries(true);
    StampWithStoredLevel(journal);
    OverrideType(kScene, "analytics", "ZantrelSDKSlim.AnalyticsManager", "Test.RecordingAnalytics");
    OverrideType(kScene, "menus", "ZantrelSDKSlim.MenuManager", "Test.RecordingMenuManager");
}

void GameWorld::OverrideSceneField(const std::string& id, const std::string& type,
                                   const std::string& field, const nlohmann::json& value) {
    OverrideField(kScene, id, type, field, value);
}

bool GameWorld::Load() {
    m_Loaded = true;
    // The menu manager journals from its creation on, inside the load.
    RecordingMenuManager::journal = &journal;
    if (!LoadScene("Game")) {
        ADD_FAILURE() << "the game scene did not load: " << ::testing::PrintToString(Errors());
        return false;
    }
    // Paths are made of object names, parent first, unlike the ids that the overrides take.
    // Renaming or moving an object in the scene means changing its path here.
    hub = Find<ZantrelSDKSlim::Managers>("Managers");
    storage = Find<ZantrelSDKSlim::StorageManager>("Managers/StorageManager");
    game = Find<ZantrelSDKSlim::GameManager>("Managers/GameManager");
    analytics = Find<RecordingAnalytics>("Managers/AnalyticsManager");
    // RecordingAnalytics uses its journal without a null check, so the pointer has to be set
    // before the first report. That holds here because loading creates the objects but starts
    // nothing.
    if (analytics) analytics->journal = &journal;
    inputManager = Find<ZantrelSDKSlim::InputManager>("Managers/InputManager");

    pair = Find<eventHandler>("PlayerController");
    group = Find("Discs")->GetTransform();
    firstHandler = Find<PlayerHandler>("Discs/Disc_1");
    secondHandler = Find<PlayerHandler>("Discs/Disc_2");
    first = firstHandler->GetTransform();
    second = secondHandler->GetTransform();
    bar = Find("Discs/Bar")->GetTransform();
    line = Find<engine::LineRenderer>("Line");
    camera = Find<engine::Camera>("Main Camera");
    endParticle = Find("Effects/EndGameParticle");
    confetti = Find("Effects/Confetti");
    pooler = Find<ObjectPooler>("Effects/ObjectPooler");

    hud = Find<ZantrelSDKSlim::HUDManager>("HUD");
    inputButton = Find<ZantrelSDKSlim::ExtendedButton>("HUD/Input");
    slider = Find<engine::Slider>("HUD/TopBar/LevelProgress");
    count = Find<engine::Text>("HUD/TopBar/Count");
    countShadow = Find<engine::Text>("HUD/TopBar/CountShadow");
    feverPanel = Find("HUD/FeverPanel");
    // Cleared first so that another Load does not append to the old buttons. Index 0 is
    // FeverItem_1.
    feverButtons.clear();
    for (const char* button : {"FeverItem_1", "FeverItem_2", "FeverItem_3"})
        feverButtons.push_back(Find<engine::Button>(std::string("HUD/FeverPanel/") + button));
    feverText = Find<engine::Text>("HUD/FeverText");
    return true;
}

void GameWorld::Start() {
    // After an explicit Load only the frame runs. Otherwise the scene is loaded first, and a load
    // that fails skips the frame.
    if (m_Loaded || Load()) Frame();
}

void GameWorld::TapToStart() {
    const engine::Vec2 middle = Input().ScreenSize() / 2.0f;
    auto* button = Find<engine::Button>("Menus/WelcomeReveal/Screen_Welcome/TapToStart");
    const int waited =
        FramesUntil([&] { return button && Ui().TargetAt(middle) == button; }, FramesOf(10));
    ASSERT_GT(waited, 0) << "the welcome screen never took a tap";
    Tap(middle);
    // The tap takes effect in a frame, so one has to run before the flag is checked.
    Frame();
    EXPECT_FALSE(game->m_IsFirstStart) << "the welcome tap did not start the level";
}

void GameWorld::StartPlaying(int level) {
    // The level must be stored before Start, whose first frame builds the course from it. On a
    // world that has already started, this write comes too late for that first course. The 1.5
    // seconds at the end are 90 frames.
    Prefs().SetInt("HighScoreLevel", level);
    Start();
    TapToStart();
    Frames(FramesOf(1.5));
}

GameConfig& GameWorld::Config() {
    return *GameConfig::Instance();
}

engine::tween::TweenManager& GameWorld::Tweens() {
    return engine::tween::Tweens(world);
}

float GameWorld::Gap() const {
    // Measured between the discs' positions, not their edges. Both pointers are null until Load
    // has run.
    return glm::length(first->Position() - second->Position());
}

std::string GameWorld::CourseInScene() {
    std::string found;
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) {
        // A course is recognised by its levelCreate component. One queued for destruction can
        // still be in the scene next to its successor, so it is passed over. If several remain,
        // the last one visited gives the name.
        if (o.GetComponent<levelCreate>() && !o.IsDestroyQueued()) found = o.Name();
    });
    return found;
}

}  // namespace test_support
