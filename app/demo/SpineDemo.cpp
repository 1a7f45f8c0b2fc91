/*
 * Prints what the singletons look like at creation and at start, then reloads the scene once.
 * OnCreated looks up the hub; OnStarted looks up the settings and the store and schedules
 * ReloadOnce. The s_Reloaded flag is shared by all instances, so a SpineDemo started after the
 * reload prints its lines again but schedules nothing.
 */
#include "app/demo/SpineDemo.h"

#include <cstdio>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/core/SingletonAsset.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/World.h"

using ZantrelSDKSlim::Managers;
using ZantrelSDKSlim::Singleton;

void SpineDemo::OnCreated() {
    // Runs before every manager's creation hook: the hub is found in the scene, not created.
    Managers* hub = Singleton<Managers>::Instance();
    std::printf("demo: hub %s\n", hub ? hub->GetSceneObject()->Describe().c_str() : "missing");
}

void SpineDemo::OnStarted() {
    GameSettings* settings = SingletonAsset<GameSettings>::Instance();
    engine::Log& log = GetWorld().GetLog();
    std::printf("demo: settings %s, General.IsDebugEnabled %s, log %s\n",
                settings ? settings->Path().c_str() : "missing",
                settings && settings->General.IsDebugEnabled ? "true" : "false",
                log.Enabled() ? "on" : "off");
    // The scene holds no progress store: the first access creates one.
    auto* storage = Singleton<ZantrelSDKSlim::StorageManager>::Instance();
    std::printf("demo: store %s, launch %d\n",
                storage ? storage->GetSceneObject()->Describe().c_str() : "missing",
                storage ? storage->GameLaunchCount() : 0);
    // A ReloadAfter of 0 still schedules the reload; a negative value turns it off.
    if (ReloadAfter >= 0 && !s_Reloaded) InvokeDelayed(&SpineDemo::ReloadOnce, ReloadAfter);
}

void SpineDemo::ReloadOnce() {
    // Set before the reload is requested, so that a new instance finds it true; otherwise each
    // reload would lead to another.
    s_Reloaded = true;
    std::printf("demo: reloading scene '%s'\n", GetWorld().ActiveScene().Name().c_str());
    Singleton<Managers>::Instance()->ReloadScene();
}

void SpineDemo::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ReloadAfter", ReloadAfter);
}
