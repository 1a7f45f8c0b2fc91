#pragma once
// ImageToggle: an on/off switch shown by two images, exactly one of them on after each Set.
// Nothing is set at creation: the scene's look stands until the first Set.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

namespace ZantrelSDKSlim {

class ImageToggle : public engine::Component {
    DW_COMPONENT(ImageToggle, "ZantrelSDKSlim.ImageToggle")

public:
    /// Shown while on.
    engine::Ref<engine::Image> OnImage;
    /// Shown while off.
    engine::Ref<engine::Image> OffImage;

    void Set(bool i_State);
    void Toggle() { Set(!m_State); }

    void Visit(engine::FieldVisitor& v) override;

private:
    bool m_State = false;
};

}  // namespace ZantrelSDKSlim
