/*
 * Finds a graphic's rectangle and passes the fields of graphics, images and texts to a visitor by
 * name, the shared base fields first.
 */
#include "engine/ui/Graphics.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace engine {

UiRect* UiGraphic::GetRect() const {
    // Looked up on every call, so no pointer is kept here that could go stale.
    return GetComponent<UiRect>();
}

void UiGraphic::Visit(FieldVisitor& v) {
    Field(v, "m_Color", m_Color);
    Field(v, "m_RaycastTarget", m_RaycastTarget);
}

// m_Pixels is not passed on, so a visitor sees nothing of pixels written through WritablePixels().
void Image::Visit(FieldVisitor& v) {
    UiGraphic::Visit(v);
    Field(v, "m_Sprite", m_Sprite);
    Field(v, "m_PreserveAspect", m_PreserveAspect);
}

void Text::Visit(FieldVisitor& v) {
    UiGraphic::Visit(v);
    Field(v, "m_Text", m_Text);
    Field(v, "m_FontSize", m_FontSize);
    Field(v, "m_Alignment", m_Alignment);
    Field(v, "m_Font", m_Font);
    Field(v, "m_OutlineColor", m_OutlineColor);
    Field(v, "m_OutlineSize", m_OutlineSize);
}

}  // namespace engine
