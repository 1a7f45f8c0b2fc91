#pragma once
// A TestWorld with input and interface dispatch, and builders for canvases and controls laid out
// in screen pixels (constant pixel size 1, nodes anchored at the canvas's bottom-left corner).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace uitest {

using test_support::kFrame60;

/// Calls `fn` from a hook with the hook's name.
class HookProbe : public engine::Component {
    DW_COMPONENT(HookProbe, "Test.HookProbe")

public:
    explicit HookProbe(std::function<void(const char*)> fn, int order = 0)
        : m_Fn(std::move(fn)), m_Order(order) {}
    int ExecutionOrder() const override { return m_Order; }
    void OnStarted() override { m_Fn("OnStarted"); }
    void OnPhysicsStep() override { m_Fn("OnPhysicsStep"); }
    void OnFrame() override { m_Fn("OnFrame"); }
    void OnAfterFrame() override { m_Fn("OnAfterFrame"); }

private:
    std::function<void(const char*)> m_Fn;
    int m_Order;
};

struct UiRig {
    void Frames(int n = 1) { rig.Frames(n); }

    engine::Canvas* MakeCanvas(const std::string& name, int sortOrder = 0) {
        engine::SceneObject* o = world.CreateObject(name);
        auto* c = o->AddComponent<engine::Canvas>();
        c->SetSortingOrder(sortOrder);
        return c;
    }

    /// A node whose rectangle is (x, y, w, h) in its parent's bottom-left-based units.
    engine::SceneObject* MakeNode(const std::string& name, engine::Component* parent, float x,
                                  float y, float w, float h) {
        engine::SceneObject* o = world.CreateObject(name, parent->GetTransform());
        auto* r = o->AddComponent<engine::UiRect>();
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetAnchoredPosition({x, y});
        r->SetSizeDelta({w, h});
        return o;
    }

    engine::Image* MakeImage(const std::string& name, engine::Component* parent, float x, float y,
                             float w, float h) {
        return MakeNode(name, parent, x, y, w, h)->AddComponent<engine::Image>();
    }

    /// An image with a button whose down, up and click are journalled as "<name>.<event>".
    engine::Button* MakeButton(const std::string& name, engine::Component* parent, float x, float y,
                               float w, float h) {
        engine::SceneObject* o = MakeNode(name, parent, x, y, w, h);
        auto* image = o->AddComponent<engine::Image>();
        auto* b = o->AddComponent<engine::Button>();
        b->SetTargetGraphic(image);
        b->PointerDownEvent().AddCallback(journal.Writer(name + ".down"));
        b->PointerUpEvent().AddCallback(journal.Writer(name + ".up"));
        b->ClickEvent().AddCallback(journal.Writer(name + ".click"));
        return b;
    }

    std::vector<std::string> Take() { return journal.Take(); }

    std::string TargetName(engine::Vec2 p) const {
        engine::UiSelectable* s = events.TargetAt(p);
        return s ? s->Name() : "";
    }

    test_support::TestWorld rig;
    test_support::Journal& journal = rig.journal;
    std::shared_ptr<engine::CaptureSink>& log = rig.log;
    engine::World& world = rig.world;
    engine::Input& input = rig.Input();
    engine::UiEventSystem& events = rig.Ui();
};

class UiTest : public ::testing::Test, public UiRig {};

}  // namespace uitest
