/*
 * Turns the frame's pointer events into calls on interface controls. PointerEvents hands each down
 * to Press and each up to Release; both find the control under the point with TargetAt, which
 * takes the graphic from Raycast and climbs to a control. Raycast goes through the canvases of
 * CanvasesTopFirst and searches each tree until a graphic is hit. Between a down and its up the
 * press lives in m_Pressed, m_PressPosition and m_PressedSwitchOffs, so events must be handled in
 * order.
 */
#include "engine/ui/UiEventSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

bool Hits(const UiGraphic& g, Vec2 point, Vec2 screen) {
    const UiRect* rect = g.GetRect();
    return rect && rect->ContainsScreenPoint(point, screen);
}

// Reverse drawing order: children last to first, each subtree before its parent.
UiGraphic* TopmostIn(const Transform& node, Vec2 point, Vec2 screen, bool root) {
    SceneObject* o = node.GetSceneObject();
    if (!o->ActiveInHierarchy() || o->IsDestroyQueued()) return nullptr;
    // A disabled nested canvas hides its whole subtree. An enabled one is searched like any other
    // node, so its own sorting order has no effect here.
    if (!root)
        if (const Canvas* nested = o->GetComponent<Canvas>(); nested && !nested->Enabled())
            return nullptr;
    const auto& children = node.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (UiGraphic* g = TopmostIn(**it, point, screen, false)) return g;
    const auto& components = o->Components();
    // With several graphics on one object, the last in the component list is hit first.
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* g = dynamic_cast<UiGraphic*>(it->get());
        if (g && !g->IsDestroyed() && g->IsActiveAndEnabled() && g->RaycastTarget() &&
            Hits(*g, point, screen))
            return g;
    }
    return nullptr;
}

// The climb starts at the hit object itself. It tests active and enabled, not interactable, so a
// non-interactable button still ends it, while a disabled one is passed over in favour of a
// control further up.
UiSelectable* ControlAbove(UiGraphic& hit) {
    for (const Transform* t = hit.GetTransform(); t; t = t->Parent())
        for (const auto& c : t->GetSceneObject()->Components())
            if (auto* s = dynamic_cast<UiSelectable*>(c.get()); s && s->IsActiveAndEnabled())
                return s;
    return nullptr;
}

}  // namespace

UiEventSystem::UiEventSystem(World& world) : m_World(world) {
    m_World.Services().Set<UiEventSystem>(this);
    m_World.AddSystem(this);
}

UiEventSystem::~UiEventSystem() {
    m_World.RemoveSystem(this);
    // Another system may have registered itself since; its registration must stay.
    if (m_World.Services().Get<UiEventSystem>() == this)
        m_World.Services().Set<UiEventSystem>(nullptr);
}

std::vector<Canvas*> UiEventSystem::CanvasesTopFirst() const {
    std::vector<Canvas*> canvases;
    for (Canvas* c : m_Canvases.Active())
        if (c->IsRootCanvas() && !c->GetSceneObject()->IsDestroyQueued()) canvases.push_back(c);
    // Drawing order, bottom first; stable, so hierarchy order breaks ties.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        bool overlayA = !a->DrawsThroughCamera(), overlayB = !b->DrawsThroughCamera();
        // Camera canvases sort before overlays whatever their order: a camera canvas at 10 comes
        // before an overlay at 0, and the reversal below then puts the overlay on top.
        if (overlayA != overlayB) return overlayB;
        return a->SortingOrder() < b->SortingOrder();
    });
    // Reversing also flips ties: equal canvases A, B become B, A, so the later one is on top. A
    // stable descending sort would leave A first.
    std::reverse(canvases.begin(), canvases.end());
    return canvases;
}

UiGraphic* UiEventSystem::Raycast(Vec2 screenPoint) const {
    Vec2 screen = UiScreenSize(m_World);
    for (Canvas* c : CanvasesTopFirst()) {
        if (!c->ReceivesPointerEvents()) continue;
        if (UiGraphic* g = TopmostIn(*c->GetTransform(), screenPoint, screen, true)) return g;
    }
    return nullptr;
}

UiSelectable* UiEventSystem::TargetAt(Vec2 screenPoint) const {
    UiGraphic* hit = Raycast(screenPoint);
    return hit ? ControlAbove(*hit) : nullptr;
}

bool UiEventSystem::IsPointerOverUi() const {
    const Input* input = m_World.Services().Get<Input>();
    return input && IsPointerOverUi(input->PointerPosition());
}

void UiEventSystem::PointerEvents() {
    const Input* input = m_World.Services().Get<Input>();
    if (!input) return;
    int64_t frame = input->Frame();
    if (frame == m_DispatchedFrame) return;
    // Set before any handler runs, so a handler that calls PointerEvents again in this frame
    // returns at the check above instead of dispatching the events twice.
    m_DispatchedFrame = frame;
    // A copy: handlers may do anything, including reading input again.
    std::vector<PointerEvent> events = input->PointerEventsThisFrame();
    for (const PointerEvent& e : events) {
        if (e.type == PointerEventType::Down)
            Press(e.position);
        else if (e.type == PointerEventType::Up)
            Release(e.position);
    }
}

void UiEventSystem::Press(Vec2 position) {
    UiSelectable* target = TargetAt(position);
    // Stored even when null: a down on empty space replaces an earlier press, so the next up
    // reports nothing.
    m_Pressed = Ref<UiSelectable>(target);
    m_PressPosition = position;
    if (!target) return;
    // Read before the handler runs, so a control switched off and on again inside its own
    // OnPointerDown still loses the press at release.
    m_PressedSwitchOffs = target->SwitchOffCount();
    PointerEventData data{position, position};
    Guard(*target, "OnPointerDown", [&] { target->OnPointerDown(data); });
}

void UiEventSystem::Release(Vec2 position) {
    // Emptied before any handler runs, so PressedTarget() is already null inside OnPointerUp and a
    // second up without a new down does nothing.
    Ref<UiSelectable> pressed = std::exchange(m_Pressed, {});
    Ref<UiSelectable> over(TargetAt(position));
    UiSelectable* target = pressed.Get();
    if (!target || !target->IsActiveAndEnabled() || target->SwitchOffCount() != m_PressedSwitchOffs)
        return;
    PointerEventData data{position, m_PressPosition};
    Guard(*target, "OnPointerUp", [&] { target->OnPointerUp(data); });
    // OnPointerUp may have destroyed or disabled the control, so the reference is resolved again
    // rather than reusing the old pointer.
    target = pressed.Get();
    if (target && target->IsActiveAndEnabled() && over == pressed)
        Guard(*target, "OnPointerClick", [&] { target->OnPointerClick(data); });
}

template <class F>
void UiEventSystem::Guard(UiSelectable& target, const char* hook, F&& call) {
    // Built before the call because the handler may destroy the target, whose name could then no
    // longer be read in the catch blocks.
    std::string where = std::string(target.TypeName()) + "." + hook + " on '" + target.Name() + "'";
    try {
        call();
    } catch (const std::exception& e) {
        m_World.GetLog().Error(where + " threw: " + e.what());
    } catch (...) {
        m_World.GetLog().Error(where + " threw an unknown error");
    }
}

}  // namespace engine
