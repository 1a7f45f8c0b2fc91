#pragma once
// The moves the two transition screens share: two circular panels that grow over the screen and
// shrink back, two images that fade in and out, a message whose scale is shaken. Every tween
// uses the library's default ease.

#include "engine/core/Ref.h"

namespace engine {
class Image;
class UiRect;
class World;
}  // namespace engine

namespace screens_detail {

struct TransitionParts {
    engine::Ref<engine::UiRect> PanelPrevious;
    engine::Ref<engine::UiRect> PanelActive;
    engine::Ref<engine::Image> Image;
    engine::Ref<engine::Image> Image2;
    engine::Ref<engine::UiRect> Text;
};

/// The opening: panels out to (80, 80, 75) in 0.75 s and (80, 80, 80) in 0.5 s, images to alpha
/// 1 in 0.5 s, the message shown and its scale shaken for 0.5 s.
void PlayOpening(engine::World& world, const TransitionParts& parts);
/// The closing: both panels back to scale 1 and both images to alpha 0, in 0.75 s.
void PlayClosing(engine::World& world, const TransitionParts& parts);

}  // namespace screens_detail
