/*
 * Starts the shared tweens of the transition screens in the world's tween manager and returns
 * without waiting, so the calling screen must time its own steps. Parts left unset are skipped one
 * by one, and the rest still animate.
 */
#include "game/screens/TransitionAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"

namespace screens_detail {

namespace {

void ScaleTo(engine::tween::TweenManager& tweens, const engine::Ref<engine::UiRect>& node,
             engine::Vec3 to, float duration) {
    if (node) tweens.ScaleTo(*node->GetTransform(), to, duration);
}

void FadeTo(engine::tween::TweenManager& tweens, const engine::Ref<engine::Image>& image, float to,
            float duration) {
    if (image) engine::tween::AlphaTo(tweens, *image, to, duration);
}

}  // namespace

void PlayOpening(engine::World& world, const TransitionParts& parts) {
    engine::tween::TweenManager& tweens = engine::tween::Tweens(world);
    ScaleTo(tweens, parts.PanelActive, {80, 80, 75}, 0.75f);
    ScaleTo(tweens, parts.PanelPrevious, {80, 80, 80}, 0.5f);
    FadeTo(tweens, parts.Image, 1, 0.5f);
    FadeTo(tweens, parts.Image2, 1, 0.5f);
    if (parts.Text) {
        // The screens switch the message off after the closing, so it has to be switched on again
        // before each shake.
        parts.Text->GetSceneObject()->SetActive(true);
        tweens.ShakeScale(*parts.Text->GetTransform(), 0.5f, 1.0f, 10, 90, true);
    }
}

// Leaves the message alone; the caller hides it. All four tweens last 0.75 s, so a screen that
// closes sooner would cut them short.
void PlayClosing(engine::World& world, const TransitionParts& parts) {
    engine::tween::TweenManager& tweens = engine::tween::Tweens(world);
    ScaleTo(tweens, parts.PanelActive, {1, 1, 1}, 0.75f);
    ScaleTo(tweens, parts.PanelPrevious, {1, 1, 1}, 0.75f);
    FadeTo(tweens, parts.Image, 0, 0.75f);
    FadeTo(tweens, parts.Image2, 0, 0.75f);
}

}  // namespace screens_detail
