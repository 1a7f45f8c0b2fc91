/*
 * Keeps a background image the height of the device's banner and tells listeners when it appears
 * or goes. A shown banner switches the image on, measures dpi and screen height, resizes the
 * rectangle and then raises the static listener list. A per-frame check repeats that path when the
 * main camera's pixel size changes. Other layouts ask GetHeight how much room the panel takes in
 * their own canvas units.
 */
#include "_ZantrelSDK_Slim/ads/AdsBannerBgPanel.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace ZantrelSDKSlim {

namespace {
void Nothing(AdsBannerBgPanel*) {}

float CanvasHeight(const engine::Canvas& canvas) {
    return canvas.LocalRect().height;
}
}  // namespace

// The list is built on the first call and never deleted, so code that runs during static
// destruction can still reach it.
AdsBannerBgPanel::StateUpdatedListener& AdsBannerBgPanel::StateUpdatedListeners() {
    static StateUpdatedListener* listeners = [] {
        auto* list = new StateUpdatedListener();
        list->Add(&Nothing);
        return list;
    }();
    return *listeners;
}

// At dpi 200 and 800 pixels the scale is 1.25 and the limits are 900 and 500, so 50 points apply:
// 62.5 pixels, rounded to the even 62.
int AdsBannerBgPanel::BannerHeightPixels(float dpi, int screenHeight) {
    // A dpi that is not a number gives 90 points at one pixel each, not a height of NaN.
    if (std::isnan(dpi)) return 90;
    const float scale = dpi / 160.0f;
    const float h = static_cast<float>(screenHeight);
    float points = 32;
    if (h > 720 * scale)
        points = 90;
    else if (h > 400 * scale)
        points = 50;
    // Default rounding mode: halves go to the even neighbour.
    return static_cast<int>(std::nearbyint(scale * points));
}

void AdsBannerBgPanel::OnCreated() {
    if (BannerBgPanelImage) BannerBgPanelImage->SetEnabled(false);
}

void AdsBannerBgPanel::OnDestroyed() {
    // The remote-config update handler has no effect and was never subscribed here.
}

// The first canvas in ScreenSpaceCamera mode wins, and without one the first canvas found is
// taken. The choice is kept until the cached reference reads null.
engine::Canvas* AdsBannerBgPanel::MainCanvas() {
    if (engine::Canvas* cached = m_MainCanvasCache.Get()) return cached;
    std::vector<engine::Canvas*> canvases = GetWorld().FindObjectsOfType<engine::Canvas>();
    for (engine::Canvas* canvas : canvases)
        if (canvas->RenderMode() == engine::CanvasRenderMode::ScreenSpaceCamera) {
            m_MainCanvasCache = canvas;
            return canvas;
        }
    if (canvases.empty()) {
        GetWorld().GetLog().Error("AdsBannerBgPanel: Can't find main Canvas");
        return nullptr;
    }
    m_MainCanvasCache = canvases.front();
    return canvases.front();
}

float AdsBannerBgPanel::GetHeight() {
    return GetHeight(MainCanvas());
}

float AdsBannerBgPanel::GetHeight(engine::Canvas* i_MainCanvas) {
    engine::Canvas* ads = m_AdsCanvas.Get();
    engine::UiRect* rect = m_RectTransform.Get();
    if (!i_MainCanvas || !ads || !rect || !GetSceneObject()->ActiveInHierarchy()) return 0;
    const float adsHeight = CanvasHeight(*ads);
    // A canvas without height would make the division below meaningless.
    if (adsHeight == 0) return 0;
    // The panel's share of the ads canvas is applied to the other canvas: 90 units of 960 become
    // 180 units of 1920.
    return CanvasHeight(*i_MainCanvas) * rect->Height() / adsHeight;
}

void AdsBannerBgPanel::updateRectTransform() {
    engine::UiRect* rect = m_RectTransform.Get();
    if (!rect) return;
    const engine::Input* input = GetWorld().Services().Get<engine::Input>();
    m_DPI = input ? input->Dpi() : engine::Input::kDefaultDpi;
    m_ScreenHeight = static_cast<int>(engine::UiScreenSize(GetWorld()).y);
    // The current size is read first so that only the height changes and the width stays as the
    // scene set it.
    m_SizeDeltaDummy = rect->SizeDelta();
    m_SizeDeltaDummy.y = static_cast<float>(BannerHeightPixels(m_DPI, m_ScreenHeight));
    rect->SetSizeDelta(m_SizeDeltaDummy);
}

void AdsBannerBgPanel::Show() {
    GetWorld().GetLog().Info("AdsBannerBgPanel: OnBannerShown");
    m_IsBannerShown = true;
    if (BannerBgPanelImage) BannerBgPanelImage->SetEnabled(true);
    updateRectTransform();
    // Listeners run last, when the flag, the image and the rectangle already hold the new state.
    StateUpdatedListeners().Raise(this);
}

void AdsBannerBgPanel::OnBannerShown(const std::string&) {
    Show();
}

void AdsBannerBgPanel::OnBannerHidden(const std::string&) {
    GetWorld().GetLog().Info("AdsBannerBgPanel: OnBannerHidden");
    m_IsBannerShown = false;
    if (BannerBgPanelImage) BannerBgPanelImage->SetEnabled(false);
    StateUpdatedListeners().Raise(this);
}

void AdsBannerBgPanel::OnFrame() {
    engine::Camera* camera = engine::Camera::FindMain(GetWorld());
    if (!camera) return;
    // The stored size starts at 0 x 0 and is updated while the banner is hidden too, so only a
    // change that happens during a showing repeats it.
    if (camera->PixelWidth() == m_OldWidth && camera->PixelHeight() == m_Oldheight) return;
    m_OldWidth = camera->PixelWidth();
    m_Oldheight = camera->PixelHeight();
    if (m_IsBannerShown) Show();
}

void AdsBannerBgPanel::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "BannerBgPanelImage", BannerBgPanelImage);
    engine::Field(v, "m_RectTransform", m_RectTransform);
    engine::Field(v, "m_AdsCanvas", m_AdsCanvas);
}

}  // namespace ZantrelSDKSlim
