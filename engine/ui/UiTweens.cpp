/*
 * Each function here wraps a UI object in a getter and a setter for the tween manager and names
 * the target the tween belongs to. The lambdas hold their Ref by value, because they run long
 * after the call has returned.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Ref.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace engine::tween {

Tween AlphaTo(TweenManager& tweens, UiGraphic& graphic, float to, float duration) {
    Ref<UiGraphic> g(&graphic);
    return tweens.AlphaTo([g] { return g->Color(); }, [g](engine::Color c) { g->SetColor(c); }, to,
                          duration, g);
}

Tween ColorTo(TweenManager& tweens, UiGraphic& graphic, Color to, float duration) {
    Ref<UiGraphic> g(&graphic);
    return tweens.ColorTo([g] { return g->Color(); }, [g](engine::Color c) { g->SetColor(c); }, to,
                          duration, g);
}

Tween AnchorPos3DTo(TweenManager& tweens, UiRect& rect, Vec3 to, float duration, bool snapping) {
    Ref<UiRect> r(&rect);
    // The rectangle may go before its node: read and write through the Ref.
    Vec3 last = rect.AnchoredPosition3D();
    // Once the rectangle is gone the getter answers with the position captured at the call, so the
    // tween still has a value to start from.
    Tween t = tweens.Vector3To([r, last] { return r ? r->AnchoredPosition3D() : last; },
                               [r](Vec3 p) {
                                   if (UiRect* live = r.Get()) live->SetAnchoredPosition3D(p);
                               },
                               to, duration, Ref<Object>(rect.GetTransform()));
    t.SetSnapping(snapping);
    return t;
}

}  // namespace engine::tween
