/*
 * Builds Android store links and hands them to the platform, maps world and screen points into a
 * canvas, recolours meshes and asks the application to quit. Both open operations go through
 * OpenStore, which opens the link and then reports an event through the hub. World points are
 * projected to the screen first, then take the same path as screen points. The functions keep
 * nothing between calls; the current World and the hub are looked up each time.
 */
#include "_ZantrelSDK_Slim/utils/Utils.h"

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/utils/StoreLinkEvents.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace ZantrelSDKSlim {

namespace {

constexpr const char* kStorePrefix = "market://details?id=";

void LogError(const std::string& text) {
    // Without a current World there is no log to write to, so the text is dropped.
    if (engine::World* world = engine::World::Current()) world->GetLog().Error(text);
}

// Both store operations share this; they differ in their names and the event they report.
void OpenStore(const char* operation, const char* event, const std::string& googlePlayId) {
    if (googlePlayId.empty()) {
        LogError(std::string("Utils-") + operation + " GooglePlayId is Empty");
        return;
    }
    engine::World* world = engine::World::Current();
    if (!world) return;
    const std::string url = kStorePrefix + googlePlayId;
    // A failed Open only adds a warning: the steps below, the event included, still run.
    if (!engine::UrlOpenerOf(*world).Open(url))
        world->GetLog().Warning(std::string("Utils-") + operation + ": could not hand on " + url);
    world->GetLog().Error("OpenStore: " + url);
    Managers* hub = Managers::Instance();
    // No event is sent when there is no hub or its Analytics yields no StoreLinkEvents.
    if (StoreLinkEvents* analytics = hub ? hub->Analytics.As<StoreLinkEvents>() : nullptr)
        analytics->LogStoreLinkEvent(event, googlePlayId);
}

}  // namespace

void Utils::OpenUrlStore(const std::string& i_GooglePlayId, const std::string& /*i_AppStoreId*/) {
    OpenStore("OpenUrlStore", "OpenStoreURL", i_GooglePlayId);
}

void Utils::OpenCrossPromoUrlStore(const std::string& i_GooglePlayId,
                                   const std::string& /*i_AppStoreId*/) {
    OpenStore("OpenCrossPromoUrlStore", "OpenCrossPromoUrlStore", i_GooglePlayId);
}

std::string Utils::GetUrlStore(const std::string& i_GooglePlayId,
                               const std::string& /*i_AppStoreId*/) {
    if (i_GooglePlayId.empty()) {
        LogError("Utils-GetUrlStore GooglePlayId is Empty");
        return "";
    }
    return kStorePrefix + i_GooglePlayId;
}

engine::Vec3 Utils::WorldToUISpace(engine::Canvas& parentCanvas, engine::Vec3 worldPos) {
    engine::Camera* camera = engine::Camera::FindMain(parentCanvas.GetWorld());
    // Without a main camera the world x and y are taken as screen pixels unchanged.
    engine::Vec3 screen = camera ? camera->WorldToScreenPoint(worldPos) : worldPos;
    return ScreenToUISpace(parentCanvas, screen);
}

engine::Vec3 Utils::ScreenToUISpace(engine::Canvas& parentCanvas, engine::Vec3 i_ScreenPos) {
    engine::Vec2 local{0, 0};
    // A canvas without a UiRect leaves `local` at the origin, and a failed mapping resets it, so
    // both give the point where the canvas's transform puts (0, 0, 0). The screen z is not used.
    if (auto* rect = parentCanvas.GetComponent<engine::UiRect>())
        if (!rect->ScreenToLocal({i_ScreenPos.x, i_ScreenPos.y}, local)) local = {0, 0};
    return parentCanvas.GetTransform()->TransformPoint({local.x, local.y, 0});
}

void Utils::SetVertexColor(const engine::Color& i_Color, engine::Mesh& i_Mesh) {
    i_Mesh.SetColors(std::vector<engine::Color>(i_Mesh.VertexCount(), i_Color));
}

void Utils::QuitApplication() {
    if (engine::World* world = engine::World::Current()) world->App().Quit();
}

}  // namespace ZantrelSDKSlim
