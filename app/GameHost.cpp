#include "app/GameHost.h"

#include <cstdlib>

#include "app/demo/SpineDemo.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;

fs::path DefaultContentDir() {
    if (const char* env = std::getenv("DISCWALK_CONTENT"); env && *env) return env;
    return DW_CONTENT_DIR;
}

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "discwalk";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/discwalk";
    // A shared temporary folder would hand the player's progress to anyone on the machine.
    return {};
}

void RegisterAllTypes(engine::TypeRegistry& types) {
    engine::RegisterUiTypes(types);
    engine::RegisterRenderTypes(types);
    engine::RegisterPhysicsTypes(types);
    RegisterGameTypes(types);
    types.RegisterComponent<SpineDemo>();
}

GameHost::GameHost(const HostSettings& s) : m_World(std::make_unique<engine::World>()) {
    engine::World& world = *m_World;
    for (const auto& sink : s.sinks)
        world.GetLog().AddSink(sink);

    engine::Application& app = world.App();
    app.SetPersistentDataPath(s.dataDir);
    app.SetContentPath(s.contentDir);
    app.SetIsEditor(s.editor);
    app.SetHeadless(true);
    // Before the tween library exists: its shakes are seeded from the world's seed.
    world.GetRandom().SetSeed(s.seed);

    RegisterAllTypes(world.Types());
    engine::ServiceRegistry& services = world.Services();
    m_Prefs = &services.Emplace<engine::PrefStore>(s.dataDir, world.GetLog());
    m_Loader = &services.Emplace<engine::SceneLoader>(world, s.contentDir);
    m_Input = &services.Emplace<engine::Input>(world);
    m_Ui = &services.Emplace<engine::UiEventSystem>(world);
    engine::PhysicsOf(world);
    engine::tween::Tweens(world);
}

GameHost::~GameHost() {
    NotifyQuit();
}

void GameHost::NotifyQuit() {
    if (m_QuitNotified) return;
    m_QuitNotified = true;
    m_World->NotifyQuit();
}

bool GameHost::LoadScene(const std::string& name) {
    return m_World->LoadSceneNow(name);
}
