/*
 * Builds an engine world in a fixed order: log sinks, the application's paths and flags, the
 * random seed, the type registry, then the services. The constructor keeps plain pointers to four
 * services it adds to the world's registry, and AddServiceClients picks where analytics calls go
 * before it connects a remote-config client. Quitting goes through NotifyQuit, called by the owner
 * or by the destructor, so the hooks run while the world still exists.
 */
#include "app/GameHost.h"

#include <algorithm>
#include <cstdlib>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/DeliverySetup.h"
#include "app/demo/SpineDemo.h"
#include "engine/input/Input.h"
#include "engine/io/FileOpener.h"
#include "engine/net/HttpGet.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/AnalyticsClients.h"
#include "engine/services/DesktopRemoteConfigClient.h"
#include "engine/services/ServiceCall.h"
#include "engine/services/delivery/EventDelivery.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;

fs::path DefaultContentDir() {
    // An empty DISCWALK_CONTENT counts as unset, so the folder compiled in as DW_CONTENT_DIR is
    // used.
    if (const char* env = std::getenv("DISCWALK_CONTENT"); env && *env) return env;
    return DW_CONTENT_DIR;
}

fs::path DefaultDataDir() {
    // The base-directory rules: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "discwalk";
    // An empty HOME counts as unset too. The caller has to handle the empty path that then comes
    // back, as MakeHostSettings does by refusing to run.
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
    app.SetHeadless(s.headless);
    // Before the tween library exists: its shakes are seeded from the world's seed.
    world.GetRandom().SetSeed(s.seed);

    RegisterAllTypes(world.Types());
    engine::ServiceRegistry& services = world.Services();
    // The members only borrow these services: the registry belongs to the world, so the pointers
    // hold no longer than m_World does.
    m_Prefs = &services.Emplace<engine::PrefStore>(s.dataDir, world.GetLog());
    m_Loader = &services.Emplace<engine::SceneLoader>(world, s.contentDir);
    m_Input = &services.Emplace<engine::Input>(world);
    m_Ui = &services.Emplace<engine::UiEventSystem>(world);
    engine::PhysicsOf(world);
    engine::tween::Tweens(world);
    AddServiceClients(s);
}

// The analytics clients are registered before the remote-config part, whose early returns
// therefore leave out the remote-config client and nothing else.
void GameHost::AddServiceClients(const HostSettings& s) {
    engine::World& world = *m_World;
    engine::ServiceRegistry& services = world.Services();
    namespace sv = engine::services;
    sv::ServiceCallSink* sink = nullptr;
    // A file handed in wins over a path. The runner sets both, and opening eventsOut here as well
    // would put a second writer on the same file.
    if (s.eventsFile)
        sink = &services.Emplace<sv::EventsLogFile>(s.eventsFile, world.GetTime());
    else if (!s.eventsOut.empty())
        sink = &services.Emplace<sv::EventsLogFile>(s.eventsOut, world.GetTime());
    else
        sink = &services.Emplace<sv::DiscardServiceCalls>();

    GameSettings* settings = SingletonAsset<GameSettings>::Instance();
    // The delivery is built around the sink chosen above and then takes its place, so both clients
    // below call the delivery first. With neither service configured, the chosen sink stays.
    if (s.deliverEvents && settings)
        if (auto config = DeliveryConfigFor(*settings, world);
            config.gameAnalytics || config.facebook)
            sink = &services.Emplace<sv::EventDelivery>(std::move(config), *sink, world);
    std::vector<std::string> appIds;
    if (settings && !settings->General.FacebookAppId.empty())
        appIds.push_back(settings->General.FacebookAppId);
    services.Set<sv::FacebookClient>(&services.Emplace<sv::LoggedFacebookClient>(*sink, appIds));
    services.Set<sv::GameAnalyticsClient>(&services.Emplace<sv::LoggedGameAnalyticsClient>(*sink));

    // A source that is set, even to an empty string, beats the settings asset: "" skips the block
    // below and ends at the empty check, while an unset one falls back to RemoteConfigSource.
    std::string source = s.remoteConfig.value_or("");
    if (!s.remoteConfig && settings && !settings->RemoteSettings.RemoteConfigSource.empty()) {
        source = settings->RemoteSettings.RemoteConfigSource;
        if (!engine::HttpGet::IsHttpUrl(source)) {
            // A content path: it must stay inside the content folder.
            std::string why;
            const auto file = engine::ResolveInFolder(s.contentDir, source,
                                                      engine::FileKind::RemoteDocument, why);
            if (!file) {
                world.GetLog().Error("RemoteConfig: the source '" + engine::InputExcerpt(source) +
                                     "' is outside the content folder; no remote config");
                return;
            }
            // From here on the source is the resolved file path; a URL skips this step and stays
            // as written.
            source = file->string();
        }
    }
    if (source.empty()) return;
    if (auto problem = sv::DesktopRemoteConfigClient::SourceProblem(source)) {
        world.GetLog().Error("RemoteConfig: the source '" + engine::InputExcerpt(source) +
                             "' cannot be read: " + *problem + "; no remote config");
        return;
    }
    // Set only after the checks have passed, so RemoteConfigSource() stays empty on each early
    // return above.
    m_RemoteConfigSource = source;
    world.GetLog().Info("RemoteConfig: values from " + engine::InputExcerpt(source));
    services.Set<sv::RemoteConfigClient>(
        &services.Emplace<sv::DesktopRemoteConfigClient>(source, world.Deliveries()));
}

// The destructor's body runs before the members are destroyed, so the hooks still find a live
// world.
GameHost::~GameHost() {
    NotifyQuit();
}

void GameHost::NotifyQuit() {
    if (m_QuitNotified) return;
    // Set before the hooks run, so a hook that leads back here does not start them again.
    m_QuitNotified = true;
    m_World->NotifyQuit();
}

bool GameHost::LoadScene(const std::string& name) {
    return m_World->LoadSceneNow(name);
}
