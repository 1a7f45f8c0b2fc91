#pragma once
// UiRect: the rectangle of an interface node, placed inside its parent's rectangle.
//
// Layout, in the parent's local units (canvas units), for a parent rectangle P:
//   anchor box   = from P.min + anchorMin * P.size to P.min + anchorMax * P.size
//   size         = anchor box size + sizeDelta
//   pivot point  = the anchor box point at `pivot` (0..1 in each axis) + anchoredPosition
//   own rect     = size, placed so that the pivot point sits at its `pivot` fraction
// Anchors that coincide give a fixed size (sizeDelta); anchors apart stretch with the parent,
// sizeDelta then growing (or, negative, shrinking) the stretched box.
//
// - The parent rectangle is that of the nearest ancestor with a UiRect or a Canvas; a root
//   canvas's rectangle covers the screen (Canvas.h), and nodes on no canvas are laid out against
//   the whole screen at scale 1 (they are neither drawn nor hit).
// - The rectangle of a root canvas's own node is driven by the canvas: its anchors, size and
//   position fields are kept but not used.
// - The node's Transform adds its local rotation and scale about the pivot point (scale 2 grows
//   the rectangle on screen and in hit tests; a turn about z turns it; other turns project
//   flat). Its local position is not used: a node is placed by its anchored position, and the z
//   of the anchored 3D position is depth only.
// - Everything is computed on each call from the current screen, the chain of parents and
//   their fields, so changes to any of them show at once.
//
// Defaults: anchors and pivot at the centre (0.5, 0.5), size delta (100, 100), position 0.

#include "engine/core/Component.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Canvas;

/// A node's rectangle in its own local units (relative to its pivot point) and the map from
/// those units to screen pixels.
struct UiLayout {
    Rect rect;
    UiAffine toScreen;
};

/// The layout of `node` (which need not carry a UiRect: defaults stand in) for a screen size.
UiLayout ComputeUiLayout(const Transform& node, Vec2 screen);

class UiRect final : public Component {
    DW_COMPONENT(UiRect, "UiRect")

public:
    Vec2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vec2 a) { m_AnchorMin = a; }
    Vec2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vec2 a) { m_AnchorMax = a; }
    void SetAnchors(Vec2 min, Vec2 max) {
        m_AnchorMin = min;
        m_AnchorMax = max;
    }
    Vec2 Pivot() const { return m_Pivot; }
    void SetPivot(Vec2 p) { m_Pivot = p; }
    Vec2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vec2 s) { m_SizeDelta = s; }
    Vec2 AnchoredPosition() const { return {m_AnchoredPosition.x, m_AnchoredPosition.y}; }
    /// Keeps z.
    void SetAnchoredPosition(Vec2 p) {
        m_AnchoredPosition.x = p.x;
        m_AnchoredPosition.y = p.y;
    }
    Vec3 AnchoredPosition3D() const { return m_AnchoredPosition; }
    void SetAnchoredPosition3D(Vec3 p) { m_AnchoredPosition = p; }

    // Computed for the world's screen (UiScreenSize), or for a given one.
    UiLayout Layout() const;
    UiLayout Layout(Vec2 screen) const;
    /// In own local units, relative to the pivot point (x, y is -pivot * size).
    Rect LocalRect() const { return Layout().rect; }
    Rect LocalRect(Vec2 screen) const { return Layout(screen).rect; }
    Vec2 Size() const { return LocalRect().Size(); }
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    /// Screen-pixel bounds (the exact rectangle unless the node or a parent is turned).
    Rect ScreenRect() const;
    Rect ScreenRect(Vec2 screen) const;
    bool ContainsScreenPoint(Vec2 screenPoint) const;
    bool ContainsScreenPoint(Vec2 screenPoint, Vec2 screen) const;
    /// A screen point in own local units (relative to the pivot point); false when the node is
    /// flattened (a zero scale), `local` then untouched.
    bool ScreenToLocal(Vec2 screenPoint, Vec2& local) const;
    Vec2 LocalToScreen(Vec2 local) const;

    /// The nearest canvas at or above this node, or nullptr.
    Canvas* GetCanvas() const;

    void Visit(FieldVisitor& v) override;

private:
    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};
    Vec2 m_Pivot{0.5f, 0.5f};
    Vec2 m_SizeDelta{100, 100};
    Vec3 m_AnchoredPosition{0, 0, 0};
};

}  // namespace engine
