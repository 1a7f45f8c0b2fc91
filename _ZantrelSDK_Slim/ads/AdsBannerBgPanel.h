#pragma once
// AdsBannerBgPanel: a background image under the banner area, sized to the banner height of the
// device, in its own canvas (the ads canvas).
//
// Rules:
// - Banner height in pixels: scale = dpi / 160; 90 points on screens taller than 720 x scale
//   pixels, 50 above 400 x scale, else 32; pixels = scale x points, rounded half to even. A dpi
//   that is not a number gives 90 pixels. The panel's rectangle takes it as its height in
//   ads-canvas units (one unit per pixel when the ads canvas is unscaled).
// - OnBannerShown / OnBannerHidden (the banner callbacks' shape; nothing subscribes them here)
//   enable or disable the image and raise StateUpdatedListeners; a screen-size change while
//   shown runs the showing again. The panel starts hidden.
// - GetHeight(canvas) converts the panel's height into that canvas's units; 0 without it, the
//   ads canvas or the rectangle, or while the panel's object is inactive.
// - StateUpdatedListeners is static and starts with one handler that does nothing; subscribing
//   is lock-free and safe from any thread. The rest runs on the main thread.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Canvas;
class Image;
class UiRect;
}  // namespace engine

namespace ZantrelSDKSlim {

class AdsBannerBgPanel : public engine::Component {
    DW_COMPONENT(AdsBannerBgPanel, "ZantrelSDKSlim.AdsBannerBgPanel")

public:
    using StateUpdatedListener = engine::Event<AdsBannerBgPanel*>;
    static StateUpdatedListener& StateUpdatedListeners();

    engine::Ref<engine::Image> BannerBgPanelImage;
    engine::Ref<engine::UiRect> m_RectTransform;
    engine::Ref<engine::Canvas> m_AdsCanvas;

    void OnBannerShown(const std::string& i_PlacementId);
    void OnBannerHidden(const std::string& i_PlacementId);
    float MainHeight() { return GetHeight(); }
    float GetHeight();
    float GetHeight(engine::Canvas* i_MainCanvas);
    void UpdateBannerBgPanelImage() {}

    /// The banner height in pixels for a screen `screenHeight` pixels tall at `dpi`.
    static int BannerHeightPixels(float dpi, int screenHeight);

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Canvas* MainCanvas();
    void updateRectTransform();
    void Show();
    void OnFirebaseRemotConfigUpdated() {}

    engine::Ref<engine::Canvas> m_MainCanvasCache;
    int m_OldWidth = 0;
    int m_Oldheight = 0;
    bool m_IsBannerShown = false;
    engine::Vec2 m_SizeDeltaDummy{0, 0};
    float m_DPI = 0;
    int m_ScreenHeight = 0;
};

}  // namespace ZantrelSDKSlim
