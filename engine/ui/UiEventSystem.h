#pragma once
// UiEventSystem: sends the pointer's events to the interface, once per frame, in the frame's
// pointer phase (after the physics steps, before the per-frame hooks), so a tap injected for
// frame N has run its handlers before any OnFrame of frame N.
//
// Hit test: the top-most raycast target (Graphics.h) under the point. Canvases are tried top to
// bottom (Canvas.h: overlays over camera canvases, then higher sort order, then later in the
// hierarchy); within a canvas later draws are on top: children over their parent, later siblings
// over earlier ones. Inactive objects and their subtrees, objects waiting in the destroy queue,
// disabled graphics, graphics with `RaycastTarget()` off and canvases that do not receive pointer
// events are passed through.
//
// Dispatch, for each of the frame's pointer events in order:
// - The hit bubbles from the graphic's object up through its parents to the first active and
//   enabled control (Controls.h); that control is the target. A hit without a control above it
//   swallows the event: nothing under the graphic gets it.
// - Down: the target gets OnPointerDown and is remembered as pressed.
// - Up: the pressed control (if still alive and not switched off since the down) gets
//   OnPointerUp wherever the pointer is; then, when the target under the up point (hit-tested
//   before OnPointerUp runs) is that same control and it is still active and enabled,
//   OnPointerClick.
// - Moves change nothing.
// A handler that throws is logged as "<Type>.<Hook> on '<name>' threw: <what>" and dispatch
// goes on.
//
// Ownership: the app or a test owns the system and keeps it alive while its world runs; the
// constructor registers it as the world's `UiEventSystem` service and as a frame-loop system,
// the destructor undoes both. It reads the world's `Input` service; without one it does nothing.

#include <vector>

#include "engine/core/ComponentList.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/ui/Controls.h"

namespace engine {

class Canvas;
class UiGraphic;

class UiEventSystem final : public WorldSystem {
public:
    explicit UiEventSystem(World& world);
    ~UiEventSystem() override;
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    void PointerEvents() override;

    /// The top-most raycast target under a screen point, or nullptr.
    UiGraphic* Raycast(Vec2 screenPoint) const;
    /// The control an event at the point goes to, or nullptr (nothing hit, or a hit without a
    /// control above it).
    UiSelectable* TargetAt(Vec2 screenPoint) const;
    /// Whether an interface graphic takes the pointer at the point (or at the pointer's current
    /// position): true over any raycast target, control or not.
    bool IsPointerOverUi(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }
    bool IsPointerOverUi() const;
    /// The control holding the current press, or nullptr.
    UiSelectable* PressedTarget() const { return m_Pressed.Get(); }

    /// Enabled root canvases on active objects, top-most first.
    std::vector<Canvas*> CanvasesTopFirst() const;

private:
    void Press(Vec2 position);
    void Release(Vec2 position);
    template <class F>
    void Guard(UiSelectable& target, const char* hook, F&& call);

    World& m_World;
    // Looked up at every press and release; rescanned only when the scene's structure changed.
    mutable ComponentList<Canvas> m_Canvases{m_World};
    Ref<UiSelectable> m_Pressed;
    uint64_t m_PressedSwitchOffs = 0;
    Vec2 m_PressPosition{0, 0};
    int64_t m_DispatchedFrame = 0;
};

}  // namespace engine
