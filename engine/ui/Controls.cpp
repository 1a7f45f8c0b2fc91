/*
 * Turns pointer events and value changes into the state, visuals and notifications of pressable
 * controls, buttons and sliders. The selectable base keeps the pressed flag, and the button calls
 * it first and then raises its own events from the result. A slider funnels value changes through
 * one function that clamps, stores, redraws and then notifies. Its visuals are just the anchors of
 * the fill and handle rectangles, derived afresh from the normalized value.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace engine {

// UiSelectable -------------------------------------------------------------------------------

engine::Color UiSelectable::CurrentTint() const {
    // Being non-interactable outranks a press, so a control switched off while held shows the
    // disabled colour at once.
    if (!IsInteractable()) return m_DisabledColor;
    return m_Pressed ? m_PressedColor : m_NormalColor;
}

void UiSelectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) m_Pressed = true;
}

// Clears the press without asking whether the control is interactable, so one that was switched
// off while held does not stay pressed.
void UiSelectable::OnPointerUp(const PointerEventData&) {
    m_Pressed = false;
}

void UiSelectable::OnPointerClick(const PointerEventData&) {}

// Drops the press, since a disabled control may not see the pointer's release.
void UiSelectable::OnDisabled() {
    m_Pressed = false;
    ++m_SwitchOffs;
}

void UiSelectable::Visit(FieldVisitor& v) {
    Field(v, "m_Interactable", m_Interactable);
    Field(v, "m_TargetGraphic", m_TargetGraphic);
    Field(v, "m_NormalColor", m_NormalColor);
    Field(v, "m_PressedColor", m_PressedColor);
    Field(v, "m_DisabledColor", m_DisabledColor);
}

// Button -------------------------------------------------------------------------------------

void Button::OnPointerDown(const PointerEventData& data) {
    UiSelectable::OnPointerDown(data);
    if (IsPressed()) m_Down.Raise();
}

void Button::OnPointerUp(const PointerEventData& data) {
    // Read before the base call, which clears the pressed flag; afterwards there would be no
    // telling whether a press had ended.
    bool ended = IsPressed();
    UiSelectable::OnPointerUp(data);
    if (ended) m_Up.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    // An action may destroy this button, so the click event is raised only if the reference still
    // holds afterwards. The authored actions run before the event's listeners.
    Ref<Button> self(this);
    RunClickActions();
    if (self) m_Click.Raise();
}

void Button::RunClickActions() {
    // A copy: an action may rebind the button.
    std::vector<UiAction> actions = m_ClickActions;
    for (const UiAction& a : actions) {
        Component* target = a.target.Get();
        auto* receiver = dynamic_cast<UiActionReceiver*>(target);
        // An empty target, one that takes no actions and one that refuses this method all end in
        // the warning below; the remaining actions still run.
        if (receiver && receiver->OnUiAction(a.method)) continue;
        std::string what = target ? "'" + std::string(target->TypeName()) + "' on '" +
                                        target->Name() + "' has no action '" + a.method + "'"
                                  : "the action '" + a.method + "' has no target";
        GetWorld().GetLog().Warning("Button '" + Name() + "': " + what);
    }
}

void Button::Visit(FieldVisitor& v) {
    UiSelectable::Visit(v);
    Field(v, "m_OnClick", m_ClickActions);
}

// Slider -------------------------------------------------------------------------------------

float Slider::Clamp(float v) const {
    // Not std::clamp: a minimum above the maximum is allowed and wins.
    float out = v < m_MinValue ? m_MinValue : (v > m_MaxValue ? m_MaxValue : v);
    if (m_WholeNumbers) out = std::nearbyint(out);  // the default rounding: half to even
    return out;
}

// Stores the value and moves the visuals before notifying, so a listener reads the new state. An
// unchanged value returns early, which also ends the recursion when a listener sets the same value
// again.
void Slider::Set(float v, bool notify) {
    float next = Clamp(v);
    if (next == m_Value) return;
    m_Value = next;
    UpdateVisuals();
    if (notify) m_ValueChanged.Raise(m_Value);
}

void Slider::SetMinValue(float v) {
    m_MinValue = v;
    Set(m_Value, true);
    // Needed even when the value stayed put, because its fraction moved: 5 in 0..10 sits at 0.5,
    // but at about 0.17 once the minimum is 4.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    m_MaxValue = v;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    m_WholeNumbers = whole;
    Set(m_Value, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero, so it reads as the start of the slider.
    if (m_MaxValue == m_MinValue) return 0.0f;
    return std::clamp((m_Value - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

// Maps the fraction back onto the range: 0.25 in 2..6 gives 3.
void Slider::SetNormalizedValue(float n) {
    n = std::clamp(n, 0.0f, 1.0f);
    SetValue(m_MinValue + (m_MaxValue - m_MinValue) * n);
}

void Slider::SetDirection(SliderDirection d) {
    m_Direction = d;
    UpdateVisuals();
}

void Slider::SetFillRect(Ref<UiRect> r) {
    m_FillRect = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(Ref<UiRect> r) {
    m_HandleRect = r;
    UpdateVisuals();
}

// Places both rectangles by anchors along one axis, 0 for x and 1 for y, and stretches them fully
// across the other. At 0.3 left to right the fill spans x 0 to 0.3; right to left it spans 0.7 to
// 1.
void Slider::UpdateVisuals() {
    int axis =
        m_Direction == SliderDirection::LeftToRight || m_Direction == SliderDirection::RightToLeft
            ? 0
            : 1;
    bool reversed =
        m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
    float n = NormalizedValue();
    if (UiRect* fill = m_FillRect.Get()) {
        Vec2 min{0, 0}, max{1, 1};
        if (reversed)
            min[axis] = 1 - n;
        else
            max[axis] = n;
        fill->SetAnchors(min, max);
    }
    if (UiRect* handle = m_HandleRect.Get()) {
        Vec2 min{0, 0}, max{1, 1};
        // Equal anchors pin the handle to a single position along the axis, at the moving edge of
        // the fill.
        min[axis] = max[axis] = reversed ? 1 - n : n;
        handle->SetAnchors(min, max);
    }
}

void Slider::OnCreated() {
    // Content may hold a value out of range: bring it in without telling anyone.
    m_Value = Clamp(m_Value);
    UpdateVisuals();
}

void Slider::Visit(FieldVisitor& v) {
    UiSelectable::Visit(v);
    Field(v, "m_MinValue", m_MinValue);
    Field(v, "m_MaxValue", m_MaxValue);
    Field(v, "m_WholeNumbers", m_WholeNumbers);
    Field(v, "m_Value", m_Value);
    Field(v, "m_Direction", m_Direction);
    Field(v, "m_FillRect", m_FillRect);
    Field(v, "m_HandleRect", m_HandleRect);
}

}  // namespace engine
