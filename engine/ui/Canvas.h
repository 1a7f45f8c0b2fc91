#pragma once
// Canvas: the root of a piece of interface. Its rectangle covers the screen; its size in canvas
// units is the screen's size divided by the scale factor, so content authored for a reference
// resolution keeps its proportions on other screens.
//
// Rules:
// - A canvas with no canvas above it is a root canvas: it drives its own layout, its sort order
//   and its mode. A canvas below another is laid out as an ordinary rectangle of its parent
//   canvas and hit-tested in its parent's order; only being switched off (component disabled)
//   still counts for it (its subtree neither draws nor takes the pointer).
// - Camera mode draws the interface on a plane in front of a camera that fills the camera's
//   view, so its screen mapping is the overlay mapping; the renderer places the plane. Without a
//   camera it is drawn as an overlay.
// - Stacking, bottom to top: canvases drawn through a camera, then overlays; within each, by
//   ascending sort order; ties in hierarchy order, later on top.
// - Scaling: constant pixel size multiplies by `ConstantScaleFactor`; scale-with-screen-size
//   blends the width and height ratios to the reference resolution geometrically,
//   2^lerp(log2(w / refW), log2(h / refH), match), so match 0 follows the width, 1 the height.

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class World;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

/// The screen the interface of `world` is laid out for: the world's Input screen, or Input's
/// default size when the world has no Input.
Vec2 UiScreenSize(World& world);

class Canvas final : public Component {
    DW_COMPONENT(Canvas, "Canvas")

public:
    CanvasRenderMode RenderMode() const { return m_RenderMode; }
    void SetRenderMode(CanvasRenderMode mode) { m_RenderMode = mode; }
    /// The camera of camera mode (a camera component, known to the renderer).
    Ref<Component> WorldCamera() const { return m_Camera; }
    void SetWorldCamera(Ref<Component> camera) { m_Camera = camera; }
    /// True in camera mode with a live camera; such a canvas stacks below the overlays.
    bool DrawsThroughCamera() const {
        return m_RenderMode == CanvasRenderMode::ScreenSpaceCamera && m_Camera.IsValid();
    }

    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    /// When false the canvas draws but the pointer passes through it.
    bool ReceivesPointerEvents() const { return m_ReceivesPointerEvents; }
    void SetReceivesPointerEvents(bool receives) { m_ReceivesPointerEvents = receives; }

    CanvasScaleMode ScaleMode() const { return m_ScaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { m_ScaleMode = mode; }
    float ConstantScaleFactor() const { return m_ConstantScaleFactor; }
    void SetConstantScaleFactor(float f) { m_ConstantScaleFactor = f; }
    Vec2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vec2 r) { m_ReferenceResolution = r; }
    float MatchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m) { m_MatchWidthOrHeight = m; }

    bool IsRootCanvas() const;
    /// The root canvas this one belongs to (itself for a root).
    const Canvas* RootCanvas() const;
    Canvas* RootCanvas() { return const_cast<Canvas*>(std::as_const(*this).RootCanvas()); }

    /// Screen pixels per canvas unit; a nested canvas reports its root's.
    float ScaleFactor(Vec2 screen) const;
    float ScaleFactor() const;
    /// The root canvas's size in canvas units: screen / scale factor.
    Vec2 Size(Vec2 screen) const;
    /// This canvas's own rectangle in its local units, relative to its pivot (the centre for a
    /// root canvas).
    Rect LocalRect() const;

    void Visit(FieldVisitor& v) override;

private:
    CanvasRenderMode m_RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Component> m_Camera;
    float m_PlaneDistance = 100.0f;
    int m_SortingOrder = 0;
    bool m_ReceivesPointerEvents = true;
    CanvasScaleMode m_ScaleMode = CanvasScaleMode::ConstantPixelSize;
    float m_ConstantScaleFactor = 1.0f;
    Vec2 m_ReferenceResolution{1080, 1920};
    float m_MatchWidthOrHeight = 0.0f;
};

}  // namespace engine
