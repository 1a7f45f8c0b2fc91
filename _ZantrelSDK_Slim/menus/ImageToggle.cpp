/*
 * Keeps one flag and mirrors it onto the objects of two images; an image reference that is not set
 * is skipped, so either one may be missing.
 */
#include "_ZantrelSDK_Slim/menus/ImageToggle.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphics.h"

namespace ZantrelSDKSlim {

void ImageToggle::Set(bool i_State) {
    m_State = i_State;
    if (OffImage) OffImage->GetSceneObject()->SetActive(!i_State);
    if (OnImage) OnImage->GetSceneObject()->SetActive(i_State);
}

void ImageToggle::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_State", m_State);
    engine::Field(v, "OnImage", OnImage);
    engine::Field(v, "OffImage", OffImage);
}

}  // namespace ZantrelSDKSlim
