/*
 * Computes where an interface node lies on screen. ComputeUiLayout recurses through the ancestors
 * that take part in layout, up to a root canvas or the bare screen, and each level appends its own
 * map to its parent's. The UiRect methods query that result to map points, take bounds or test
 * containment, and each call repeats the climb.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

bool IsLayoutParent(const Transform& t) {
    SceneObject* o = t.GetSceneObject();
    return o->GetComponent<UiRect>() || o->GetComponent<Canvas>();
}

// Rotation and scale of the node as a plane map: the xy part of its local rotation-scale.
UiAffine TurnAndScale(const Transform& t) {
    // The matrix columns are the images of the x and y axes, and dropping their z flattens the
    // turn: 60 degrees about y halves the x axis, so a width of 100 covers 50.
    glm::mat3 m = glm::mat3_cast(t.LocalRotation());
    Vec3 s = t.LocalScale();
    return {Vec2(m[0].x, m[0].y) * s.x, Vec2(m[1].x, m[1].y) * s.y, Vec2(0, 0)};
}

}  // namespace

UiLayout ComputeUiLayout(const Transform& node, Vec2 screen) {
    SceneObject* o = node.GetSceneObject();
    if (const Canvas* canvas = o->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        // On a 1920x1080 screen with factor 2 the rectangle is 960x540 around (0, 0), and its
        // corner (480, 270) maps to 480 * 2 + 960 = 1920 and 270 * 2 + 540 = 1080.
        float s = canvas->ScaleFactor(screen);
        Vec2 size = screen / s;
        return {Rect{-size.x / 2, -size.y / 2, size.x, size.y},
                UiAffine{{s, 0}, {0, s}, screen / 2.0f}};
    }

    UiLayout parent{Rect{0, 0, screen.x, screen.y}, UiAffine{}};
    for (const Transform* t = node.Parent(); t; t = t->Parent())
        if (IsLayoutParent(*t)) {
            parent = ComputeUiLayout(*t, screen);
            break;
        }

    // A node without a UiRect lays out with the defaults.
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, sizeDelta{100, 100};
    Vec2 position{0, 0};
    if (const UiRect* r = o->GetComponent<UiRect>()) {
        anchorMin = r->AnchorMin();
        anchorMax = r->AnchorMax();
        pivot = r->Pivot();
        sizeDelta = r->SizeDelta();
        position = r->AnchoredPosition();
    }
    Vec2 pmin = parent.rect.Min(), psize = parent.rect.Size();
    Vec2 amin = pmin + anchorMin * psize;
    Vec2 amax = pmin + anchorMax * psize;
    // For a parent spanning -200 to 200, anchors 0 and 1 with sizeDelta -20 give 400 - 20 = 380;
    // pivot 0.5 and position 0 put the pivot point at 0.
    Vec2 size = amax - amin + sizeDelta;
    Vec2 pivotPoint = amin + (amax - amin) * pivot + position;

    UiAffine toParent = TurnAndScale(node);
    // The own rectangle is laid out around the pivot as (0, 0), so rotation and scale leave the
    // pivot point fixed.
    toParent.origin = pivotPoint;
    return {Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, parent.toScreen * toParent};
}

UiLayout UiRect::Layout(Vec2 screen) const {
    return ComputeUiLayout(*GetTransform(), screen);
}

UiLayout UiRect::Layout() const {
    return Layout(UiScreenSize(GetWorld()));
}

Rect UiRect::ScreenRect(Vec2 screen) const {
    UiLayout l = Layout(screen);
    return l.toScreen.Bounds(l.rect);
}

Rect UiRect::ScreenRect() const {
    return ScreenRect(UiScreenSize(GetWorld()));
}

bool UiRect::ContainsScreenPoint(Vec2 screenPoint, Vec2 screen) const {
    // Testing in local space stays exact for turned nodes, where the bounds from ScreenRect would
    // also accept points beyond the corners. A flattened node contains no point.
    UiLayout l = Layout(screen);
    Vec2 local;
    return l.toScreen.TryInverseApply(screenPoint, local) && l.rect.Contains(local);
}

bool UiRect::ContainsScreenPoint(Vec2 screenPoint) const {
    return ContainsScreenPoint(screenPoint, UiScreenSize(GetWorld()));
}

bool UiRect::ScreenToLocal(Vec2 screenPoint, Vec2& local) const {
    return Layout().toScreen.TryInverseApply(screenPoint, local);
}

Vec2 UiRect::LocalToScreen(Vec2 local) const {
    return Layout().toScreen.Apply(local);
}

Canvas* UiRect::GetCanvas() const {
    return GetSceneObject()->GetComponentInParent<Canvas>();
}

void UiRect::Visit(FieldVisitor& v) {
    Field(v, "m_AnchorMin", m_AnchorMin);
    Field(v, "m_AnchorMax", m_AnchorMax);
    Field(v, "m_Pivot", m_Pivot);
    Field(v, "m_SizeDelta", m_SizeDelta);
    Field(v, "m_AnchoredPosition", m_AnchoredPosition);
}

}  // namespace engine
