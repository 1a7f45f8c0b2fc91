#pragma once
// Interface controls: buttons and sliders, and the pointer hooks the UiEventSystem calls.
//
// Pointer rules (UiEventSystem.h has the dispatch):
// - The pointer hooks run on the control the hit bubbles to, interactable or not; a control
//   that is not interactable still takes the pointer, so nothing under it gets it. The base
//   hooks act only while `IsInteractable()`; an override that adds behaviour calls the base
//   first and tests `IsInteractable()` itself where its own behaviour should respect it.
// - A press is accepted by a down while interactable; the up that ends an accepted press is
//   always reported, even over another object or after the control stopped being
//   interactable. A click needs the up over the same control and the control interactable at
//   that moment.
// - Switching a control off (object inactive or component disabled) drops its press, for good:
//   switched on again before the up, it gets neither the up nor a click. An override of
//   OnDisabled calls the base.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class UiGraphic;
class UiRect;

struct PointerEventData {
    /// Where the event happened, screen pixels.
    Vec2 position{0, 0};
    /// Where the pointer went down.
    Vec2 pressPosition{0, 0};
};

/// A component a button bound in content can call by name: answers false for an unknown name.
class UiActionReceiver {
public:
    virtual ~UiActionReceiver() = default;
    virtual bool OnUiAction(std::string_view action) = 0;
};

/// A click bound in content: the action `method` of the component `target`.
struct UiAction {
    Ref<Component> target;
    std::string method;
    void Visit(FieldVisitor& v) {
        Field(v, "m_Target", target);
        Field(v, "m_Method", method);
    }
};

class UiSelectable : public Component {
public:
    static constexpr std::string_view kTypeName = "UiSelectable";

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    /// Interactable, active and enabled.
    bool IsInteractable() const { return m_Interactable && IsActiveAndEnabled(); }
    /// Between an accepted down and its up.
    bool IsPressed() const { return m_Pressed; }
    /// Counts the times the control was switched off; a press that saw it change is dropped.
    uint64_t SwitchOffCount() const { return m_SwitchOffs; }

    /// The graphic the renderer tints with CurrentTint(); may be empty.
    Ref<UiGraphic> TargetGraphic() const { return m_TargetGraphic; }
    void SetTargetGraphic(Ref<UiGraphic> g) { m_TargetGraphic = g; }
    engine::Color NormalColor() const { return m_NormalColor; }
    void SetNormalColor(engine::Color c) { m_NormalColor = c; }
    engine::Color PressedColor() const { return m_PressedColor; }
    void SetPressedColor(engine::Color c) { m_PressedColor = c; }
    engine::Color DisabledColor() const { return m_DisabledColor; }
    void SetDisabledColor(engine::Color c) { m_DisabledColor = c; }
    /// Disabled when not interactable, else pressed while pressed, else normal.
    engine::Color CurrentTint() const;

    virtual void OnPointerDown(const PointerEventData& data);
    virtual void OnPointerUp(const PointerEventData& data);
    virtual void OnPointerClick(const PointerEventData& data);

    void OnDisabled() override;
    void Visit(FieldVisitor& v) override;

private:
    bool m_Interactable = true;
    bool m_Pressed = false;
    uint64_t m_SwitchOffs = 0;
    Ref<UiGraphic> m_TargetGraphic;
    engine::Color m_NormalColor = engine::Color::White();
    engine::Color m_PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    engine::Color m_DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public UiSelectable {
    DW_COMPONENT(Button, "Button")

public:
    /// Raised on a click, after the actions bound in content.
    Event<>& ClickEvent() { return m_Click; }
    /// Raised when a press is accepted and when it ends.
    Event<>& PointerDownEvent() { return m_Down; }
    Event<>& PointerUpEvent() { return m_Up; }

    /// Actions bound in content, called in order on each click; removing listeners from
    /// ClickEvent leaves them.
    const std::vector<UiAction>& ClickActions() const { return m_ClickActions; }
    void AddClickAction(UiAction action) { m_ClickActions.push_back(std::move(action)); }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

    void Visit(FieldVisitor& v) override;

private:
    void RunClickActions();

    Event<> m_Click, m_Down, m_Up;
    std::vector<UiAction> m_ClickActions;
};

enum class SliderDirection { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

/// A value between a minimum and a maximum, shown by a fill rectangle (and a handle) whose
/// anchors it drives along its direction. The pointer does not drag it: it is set by code.
///
/// - The value is clamped to [min, max] (with min above max, to min) and, with whole numbers,
///   rounded half to even; every change of min, max or the flag re-applies that.
/// - The value-changed event is raised with the new value whenever a setter changes it, and not
///   when the value comes out the same; SetValueWithoutNotify never raises it.
/// - Normalized value: (value - min) / (max - min), 0 when min equals max.
class Slider : public UiSelectable {
    DW_COMPONENT(Slider, "Slider")

public:
    float MinValue() const { return m_MinValue; }
    void SetMinValue(float v);
    float MaxValue() const { return m_MaxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool whole);
    float Value() const { return m_Value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float n);
    Event<float>& ValueChangedEvent() { return m_ValueChanged; }

    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection d);
    Ref<UiRect> FillRect() const { return m_FillRect; }
    void SetFillRect(Ref<UiRect> r);
    Ref<UiRect> HandleRect() const { return m_HandleRect; }
    void SetHandleRect(Ref<UiRect> r);

    void OnCreated() override;
    void Visit(FieldVisitor& v) override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    Ref<UiRect> m_FillRect;
    Ref<UiRect> m_HandleRect;
    Event<float> m_ValueChanged;
};

}  // namespace engine
