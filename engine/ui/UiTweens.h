#pragma once
// Tween shortcuts for interface targets, built on the library's getter/setter tweens.
//
// - Colour and alpha tweens have the graphic as their target: killed with it, and reached by
//   KillTarget(graphic).
// - The anchored-position tween has the node's Transform as its target, like every other tween of
//   the node, so KillTarget(transform) ends it together with moves, turns and scales of the same
//   object. It writes nothing once the rectangle itself is gone.

#include "engine/tween/TweenManager.h"

namespace engine {
class UiGraphic;
class UiRect;
}  // namespace engine

namespace engine::tween {

/// The graphic's alpha alone; red, green and blue stay whatever others set them to.
Tween AlphaTo(TweenManager& tweens, UiGraphic& graphic, float to, float duration);
/// The graphic's whole colour (an image's tint, a text's colour).
Tween ColorTo(TweenManager& tweens, UiGraphic& graphic, Color to, float duration);
/// The rectangle's anchored 3D position.
Tween AnchorPos3DTo(TweenManager& tweens, UiRect& rect, Vec3 to, float duration,
                    bool snapping = false);

}  // namespace engine::tween
