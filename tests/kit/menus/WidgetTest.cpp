/*
 * Checks the kit's two small UI widgets in a bare world, without the menu rig. The fixture builds
 * one canvas, places image nodes on it at known pixels and feeds pointer input by hand. Input is
 * queued first and takes effect when a frame is stepped, so each test acts, steps a frame, then
 * reads the result. Button callbacks write to a shared journal, whose order is what the press test
 * compares; the toggle test reads the images' active flags directly, with no frame in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/menus/ImageToggle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRect.h"

namespace menus_test {
namespace {

using Lines = std::vector<std::string>;
using ZantrelSDKSlim::ExtendedButton;
using ZantrelSDKSlim::ImageToggle;

class WidgetTest : public ::testing::Test {
protected:
    /// A node of w x h at (x, y) from the canvas's bottom-left corner.
    engine::SceneObject* Node(const std::string& name, float x, float y, float w, float h) {
        engine::SceneObject* o = world.CreateObject(name, canvas->GetTransform());
        auto* r = o->AddComponent<engine::UiRect>();
        // With anchors and pivot all at zero, the position is the node's own bottom-left corner: a
        // 200 x 80 node at (100, 100) covers x 100 to 300 and y 100 to 180.
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetAnchoredPosition({x, y});
        r->SetSizeDelta({w, h});
        o->AddComponent<engine::Image>();
        return o;
    }
    void Frame() { world.StepSeconds(1.0 / 60.0); }
    bool Shown(engine::Image* image) { return image->GetSceneObject()->ActiveSelf(); }

    // Declared before the world so that it outlives the button callbacks that write to it.
    Lines journal;
    // Must stay above the members below: their initializers use it, and they are destroyed before
    // it.
    engine::World world;
    engine::Input input{world};
    engine::UiEventSystem events{world};
    engine::Canvas* canvas = world.CreateObject("Canvas")->AddComponent<engine::Canvas>();
};

// The scene's look stands until the first Set; from then on exactly one image is on.
TEST_F(WidgetTest, ImageToggleShowsExactlyOneImageAfterEachSet) {
    engine::Image* on = Node("On", 0, 0, 10, 10)->GetComponent<engine::Image>();
    engine::Image* off = Node("Off", 0, 0, 10, 10)->GetComponent<engine::Image>();
    auto* toggle = world.CreateObject("Toggle")->AddComponent<ImageToggle>();
    toggle->OnImage = on;
    toggle->OffImage = off;
    EXPECT_TRUE(Shown(on) && Shown(off)) << "nothing is set at creation";

    toggle->Set(true);
    // Repeating the same value must change nothing; a Set that flipped the images would fail here.
    toggle->Set(true);
    EXPECT_TRUE(Shown(on));
    EXPECT_FALSE(Shown(off));
    toggle->Toggle();
    EXPECT_FALSE(Shown(on));
    EXPECT_TRUE(Shown(off));
    toggle->Toggle();
    EXPECT_TRUE(Shown(on));
    EXPECT_FALSE(Shown(off));
}

// Down and up each come after the button's own handling (the press is already accepted when the
// down is reported); the click is the button's as before.
TEST_F(WidgetTest, ExtendedButtonReportsDownAndUpAfterItsOwnHandling) {
    auto* button = Node("Tap", 100, 100, 200, 80)->AddComponent<ExtendedButton>();
    button->onDown.AddCallback(
        [&] { journal.push_back(button->IsPressed() ? "down pressed" : "down"); });
    button->onUp.AddCallback([&] { journal.push_back(button->IsPressed() ? "up pressed" : "up"); });
    button->ClickEvent().AddCallback([&] { journal.push_back("click"); });
    // Subscribed last yet expected first in the journal, so the order comes from the button's
    // handling and not from the order of subscription.
    button->PointerDownEvent().AddCallback([&] { journal.push_back("button down"); });

    input.PointerDown({150, 120});
    Frame();
    EXPECT_EQ(journal, (Lines{"button down", "down pressed"}));
    input.PointerUp({150, 120});
    Frame();
    // "up" without "pressed" shows that the press was already released when onUp ran, and the
    // click follows it.
    EXPECT_EQ(journal, (Lines{"button down", "down pressed", "up", "click"}));

    journal.clear();
    input.Tap({10, 10});  // beside it
    Frame();
    EXPECT_EQ(journal, Lines{});
}

TEST_F(WidgetTest, ExtendedButtonWithoutSubscribersStillHandlesPresses) {
    auto* button = Node("Tap", 0, 0, 50, 50)->AddComponent<ExtendedButton>();
    EXPECT_EQ(button->onDown.Count(), 1u) << "the do-nothing handler";
    int clicks = 0;
    button->ClickEvent().AddCallback([&] { ++clicks; });
    // Down and up both arrive within the single frame stepped next, and still make one click.
    input.Tap({25, 25});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsPressed());
}

}  // namespace
}  // namespace menus_test
