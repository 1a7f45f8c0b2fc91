// Pointer dispatch: which control gets down, up and click, top-most first, and when.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Button;
using engine::Canvas;
using engine::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::HookProbe;
using uitest::UiRig;
using uitest::UiTest;

class UiDispatchTest : public UiTest {
protected:
    // A covers x from 0 to 100 and B from 200 to 300, both with y from 0 to 100. The tests rely on
    // the gap between them and on (50, 50) and (250, 50) lying inside A and B.
    void SetUp() override {
        canvas = MakeCanvas("canvas");
        a = MakeButton("A", canvas, 0, 0, 100, 100);
        b = MakeButton("B", canvas, 200, 0, 100, 100);
    }
    // Plain pointers that the fixture does not delete. Once a test destroys an object through the
    // world, the pointer to its button must not be used again.
    Canvas* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
};

TEST_F(UiDispatchTest, TapOnAButtonClicksItOnce) {
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click"));
    // Take also empties the record, so this second look shows just what the two later frames
    // added, which must be nothing.
    Frames(2);
    EXPECT_THAT(Take(), IsEmpty());

    input.Tap({150, 50});   // between the buttons
    input.Tap({100, 100});  // on A's corner: edges belong to the rectangle
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click"));
}

TEST_F(UiDispatchTest, DownOnOneButtonAndUpOnAnotherClicksNeither) {
    input.PointerDown({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down"));
    // The down makes A the pressed target, and it stays so until the up, no matter where the
    // pointer moves.
    EXPECT_EQ(events.PressedTarget(), a);
    EXPECT_TRUE(a->IsPressed());

    // Moves onto B while A is pressed. B must record nothing, neither for the move nor for the up
    // that follows.
    input.PointerMove({250, 50});
    Frames(1);
    input.PointerUp({250, 50});
    Frames(1);
    // The up goes to the button that took the down, wherever it happens.
    EXPECT_THAT(Take(), ElementsAre("A.up"));
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(events.PressedTarget(), nullptr);
}

TEST_F(UiDispatchTest, PressHeldOverSeveralFramesClicksOnTheUpOverTheSameButton) {
    input.PointerDown({10, 10});
    Frames(1);
    input.PointerMove({250, 50});  // off and back on
    Frames(1);
    input.PointerMove({90, 90});
    Frames(1);
    // Leaving the button and coming back neither cancels the press nor repeats the down.
    EXPECT_THAT(Take(), ElementsAre("A.down"));
    input.PointerUp({90, 90});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.up", "A.click"));
}

TEST_F(UiDispatchTest, NonInteractableButtonRaisesNothingAndBlocksWhatIsUnderIt) {
    // Made later on the same canvas with the same rectangle, so it lies on top of A.
    Button* cover = MakeButton("Cover", canvas, 0, 0, 100, 100);  // over A
    cover->SetInteractable(false);
    EXPECT_EQ(cover->CurrentTint(), cover->DisabledColor());

    input.Tap({50, 50});
    Frames(1);
    // Empty also means that A got nothing: a disabled control still takes the hit and does not let
    // it fall through.
    EXPECT_THAT(Take(), IsEmpty());

    cover->SetInteractable(true);
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Cover.down", "Cover.up", "Cover.click"));

    // Made non-interactable while held: the press still ends, without a click.
    input.PointerDown({50, 50});
    Frames(1);
    EXPECT_EQ(cover->CurrentTint(), cover->PressedColor());
    // Switched off between down and up. The up is still delivered so that the press can finish,
    // but the click depends on the button being interactable when the up arrives.
    cover->SetInteractable(false);
    input.PointerUp({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Cover.down", "Cover.up"));
}

TEST(UiStacking, TheTopMostTargetGetsThePointer) {
    struct Case {
        const char* name;
        std::function<void(UiRig&)> build;  // must put "Top" and "Bottom" under (50, 50)
        const char* winner;
    };
    // Each case puts two buttons over the same spot and changes one stacking rule. Where it can,
    // the winner is created first or given the lower sort order, so that creation order or sort
    // order alone would give the wrong answer.
    const std::vector<Case> cases = {
        {"later sibling over earlier",
         [](UiRig& r) {
             Canvas* c = r.MakeCanvas("c");
             r.MakeButton("Bottom", c, 0, 0, 100, 100);
             r.MakeButton("Top", c, 0, 0, 100, 100);
         },
         "Top"},
        {"sibling index moved",
         [](UiRig& r) {
             Canvas* c = r.MakeCanvas("c");
             r.MakeButton("Top", c, 0, 0, 100, 100);
             // Bottom is created last and would be on top; moving it to the first sibling place
             // puts it under Top.
             r.MakeButton("Bottom", c, 0, 0, 100, 100)->GetTransform()->SetAsFirstSibling();
         },
         "Top"},
        {"child over parent",
         [](UiRig& r) {
             Canvas* c = r.MakeCanvas("c");
             Button* parent = r.MakeButton("Bottom", c, 0, 0, 100, 100);
             r.MakeButton("Top", parent, 0, 0, 100, 100);
         },
         "Top"},
        {"deep child of an earlier sibling under a later sibling",
         [](UiRig& r) {
             Canvas* c = r.MakeCanvas("c");
             // Bottom sits one level deeper, inside the panel. Depth alone must not win: Top is a
             // later sibling of the panel and so lies over everything in it.
             engine::Image* panel = r.MakeImage("panel", c, 0, 0, 500, 500);
             r.MakeButton("Bottom", panel, 0, 0, 100, 100);
             r.MakeButton("Top", c, 0, 0, 100, 100);
         },
         "Top"},
        {"higher sort order over later canvas",
         [](UiRig& r) {
             r.MakeButton("Top", r.MakeCanvas("c1", 5), 0, 0, 100, 100);
             r.MakeButton("Bottom", r.MakeCanvas("c2", 1), 0, 0, 100, 100);
         },
         "Top"},
        {"equal sort order: later canvas on top",
         [](UiRig& r) {
             r.MakeButton("Bottom", r.MakeCanvas("c1", 3), 0, 0, 100, 100);
             r.MakeButton("Top", r.MakeCanvas("c2", 3), 0, 0, 100, 100);
         },
         "Top"},
        {"overlay over a camera canvas of higher order",
         [](UiRig& r) {
             // The camera canvas has order 10 against 0 for the overlay and still loses, because
             // the render mode is compared before the sort order.
             Canvas* cam = r.MakeCanvas("cam", 10);
             cam->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
             cam->SetWorldCamera(r.world.CreateObject("camera")->GetTransform());
             r.MakeButton("Bottom", cam, 0, 0, 100, 100);
             r.MakeButton("Top", r.MakeCanvas("overlay", 0), 0, 0, 100, 100);
         },
         "Top"},
        {"camera canvas without a camera stacks as an overlay",
         [](UiRig& r) {
             Canvas* cam = r.MakeCanvas("cam", 10);
             // The same mode but with no camera set, so the canvas counts as an overlay and its
             // order 10 beats 0.
             cam->SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
             r.MakeButton("Top", cam, 0, 0, 100, 100);
             r.MakeButton("Bottom", r.MakeCanvas("overlay", 0), 0, 0, 100, 100);
         },
         "Top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps canvases and buttons of earlier cases from taking the hit.
        UiRig rig;
        c.build(rig);
        // Asks for the target directly first, then sends a real tap, so the query and the dispatch
        // are shown to agree.
        EXPECT_EQ(rig.TargetName({50, 50}), c.winner);
        rig.input.Tap({50, 50});
        rig.Frames(1);
        std::string w = c.winner;
        EXPECT_THAT(rig.Take(), ElementsAre(w + ".down", w + ".up", w + ".click"));
    }
}

TEST(UiStacking, SwitchedOffThingsAreNotHit) {
    struct Case {
        const char* name;
        std::function<void(UiRig&, Button* top)> change;
        const char* target;  // "" when the pointer is swallowed
    };
    const std::vector<Case> cases = {
        {"top object inactive", [](UiRig&, Button* t) { t->GetSceneObject()->SetActive(false); },
         "Bottom"},
        {"top's parent inactive",
         [](UiRig&, Button* t) { t->GetTransform()->Parent()->GetSceneObject()->SetActive(false); },
         "Bottom"},
        {"top image disabled",
         [](UiRig&, Button* t) { t->GetComponent<engine::Image>()->SetEnabled(false); }, "Bottom"},
        {"top image not a raycast target",
         [](UiRig&, Button* t) { t->GetComponent<engine::Image>()->SetRaycastTarget(false); },
         "Bottom"},
        {"top canvas disabled",
         [](UiRig&, Button* t) {
             t->GetSceneObject()->GetComponentInParent<Canvas>()->SetEnabled(false);
         },
         "Bottom"},
        {"top canvas lets the pointer through",
         [](UiRig&, Button* t) {
             t->GetSceneObject()->GetComponentInParent<Canvas>()->SetReceivesPointerEvents(false);
         },
         "Bottom"},
        // The image is still hit; with no enabled control above it, it swallows the pointer.
        {"top button component disabled", [](UiRig&, Button* t) { t->SetEnabled(false); }, ""},
        {"top destroyed this frame",
         [](UiRig& r, Button* t) { r.world.Destroy(t->GetSceneObject()); }, "Bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig rig;
        rig.MakeButton("Bottom", rig.MakeCanvas("low", 0), 0, 0, 100, 100);
        Canvas* high = rig.MakeCanvas("high", 1);
        // Gives Top a parent other than its canvas, which the inactive parent case needs. At 10 by
        // 10 units the group does not cover (50, 50) itself.
        engine::Image* group = rig.MakeImage("group", high, 500, 500, 10, 10);  // elsewhere
        // The offset of -500 cancels the group's 500, so Top lands at (0, 0) with size 100 by 100,
        // exactly over Bottom.
        Button* top = rig.MakeButton("Top", group, -500, -500, 100, 100);
        // Confirms that Top wins before the change, so a different target afterwards can only come
        // from the change.
        ASSERT_EQ(rig.TargetName({50, 50}), "Top");
        c.change(rig, top);
        // Asked before another frame runs, so the change must count at once. This matters most for
        // the destroyed object, which may not be hit even in the frame of its destruction.
        EXPECT_EQ(rig.TargetName({50, 50}), c.target);
        rig.input.Tap({50, 50});
        rig.Frames(1);
        std::string t = c.target;
        if (t.empty())
            EXPECT_THAT(rig.Take(), IsEmpty());
        else
            EXPECT_THAT(rig.Take(), ElementsAre(t + ".down", t + ".up", t + ".click"));
    }
}

TEST_F(UiDispatchTest, HitsOnAChildGraphicBubbleToTheButtonAndPlainGraphicsSwallow) {
    // The label spans x 10 to 90 and y 10 to 40, so a tap at (20, 20) hits the text first. The
    // text handles no pointer events, so the search goes up to its parent A.
    auto* label = MakeNode("label", a, 10, 10, 80, 30)->AddComponent<engine::Text>();
    label->SetText("Play");
    input.Tap({20, 20});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click"));

    // A full-screen image over everything takes the pointer and sends it nowhere.
    engine::Image* veil = MakeImage("veil", canvas, 0, 0, 1080, 1920);
    veil->SetAlpha(0);  // invisible still blocks
    input.Tap({20, 20});
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty());
    // The point is far from both buttons, so the veil alone can make this true.
    EXPECT_TRUE(events.IsPointerOverUi({1000, 1000}));
}

TEST_F(UiDispatchTest, EventsAreDispatchedInTheFrameTheyAreInjectedForBeforeItsFrameHooks) {
    std::vector<std::string> seen;
    a->ClickEvent().AddCallback(
        [&] { seen.push_back("click@" + std::to_string(world.GetTime().FrameCount())); });
    world.CreateObject("watcher")->AddComponent<HookProbe>([&](const char* hook) {
        if (std::string(hook) == "OnFrame")
            seen.push_back("frame@" + std::to_string(world.GetTime().FrameCount()));
    });
    // Frame 1 runs without input, so the tap is meant for frame 2. There the click is recorded
    // before the OnFrame entry of the same frame.
    Frames(1);
    input.Tap({50, 50});
    Frames(2);
    EXPECT_THAT(seen, ElementsAre("frame@1", "click@2", "frame@2", "frame@3"));
}

TEST_F(UiDispatchTest, EventsOfOneFrameAreDispatchedInOrderAgainstTheStateTheyFind) {
    // Like a start screen whose button hides the screen: the second tap of the frame finds it
    // gone and reaches B, placed under A for this test.
    b->GetComponent<engine::UiRect>()->SetAnchoredPosition({0, 0});
    b->GetTransform()->SetAsFirstSibling();
    // The click handler hides A in the middle of the dispatch. If targets were looked up once for
    // the whole frame, A would also get the second tap.
    a->ClickEvent().AddCallback([&] { a->GetSceneObject()->SetActive(false); });
    input.Tap({50, 50});
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click", "B.down", "B.up", "B.click"));
}

TEST_F(UiDispatchTest, PressedButtonSwitchedOffOrGoneGetsNoUpNorClick) {
    // Runs between the up and the click of one tap, so the button must be checked again before the
    // click is raised.
    a->PointerUpEvent().AddCallback([&] { a->GetSceneObject()->SetActive(false); });
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up"));  // hidden by its own up: no click

    input.PointerDown({250, 50});
    Frames(1);
    // B is hidden while pressed. The later up finds it inactive, so nothing is delivered, but the
    // pressed state is still cleared.
    b->GetSceneObject()->SetActive(false);
    input.PointerUp({250, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("B.down"));
    EXPECT_FALSE(b->IsPressed());

    // Active again, B accepts a new press; nothing is left over from the interrupted one.
    b->GetSceneObject()->SetActive(true);
    input.PointerDown({250, 50});
    Frames(1);
    world.Destroy(b->GetSceneObject());
    // This frame lets the destruction finish, so the up arrives when the pressed button no longer
    // exists. b is not used after this point.
    Frames(1);
    input.PointerUp({250, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("B.down"));
}

TEST_F(UiDispatchTest, AThrowingHandlerIsLoggedAndDispatchGoesOn) {
    // The exception must stay inside this one callback: A.click is still recorded, and the second
    // tap of the same frame still reaches B.
    a->ClickEvent().AddCallback([] { throw std::runtime_error("boom"); });
    input.Tap({50, 50});
    input.Tap({250, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click", "B.down", "B.up", "B.click"));
    // The logged text names the event, the object and the exception message, and it must appear
    // exactly once.
    EXPECT_EQ(log->Count("Button.OnPointerClick on 'A' threw: boom"), 1);
}

TEST_F(UiDispatchTest, TouchesReachButtonsThroughThePointer) {
    input.TouchBegin(4, {250, 50});
    Frames(1);
    input.TouchBegin(5, {50, 50});  // a second finger is not the pointer
    Frames(1);
    // Lifting the second finger over A must not end the press on B; the up and the click come with
    // the end of touch 4.
    input.TouchEnd(5, {50, 50});
    input.TouchEnd(4, {250, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("B.down", "B.up", "B.click"));
}

TEST_F(UiDispatchTest, PointerOverUiAsksAnyRaycastTarget) {
    // An image with no button, so nothing handles a press there. It still counts as UI because it
    // is a raycast target.
    MakeImage("badge", canvas, 500, 500, 10, 10)->SetRaycastTarget(true);
    EXPECT_TRUE(events.IsPointerOverUi({505, 505}));
    EXPECT_TRUE(events.IsPointerOverUi({50, 50}));
    EXPECT_FALSE(events.IsPointerOverUi({700, 700}));
    input.PointerMove({505, 505});
    Frames(1);
    // Without an argument the question is about the current pointer position, which the injected
    // move sets when the frame runs.
    EXPECT_TRUE(events.IsPointerOverUi());
}

}  // namespace

namespace {

// The dispatcher keeps its list of canvases between taps: what changed since must still count.
TEST_F(UiDispatchTest, CanvasesThatComeGoOrSwitchOffAfterATapAreHitAsTheyAreNow) {
    // This first tap makes the dispatcher build its list of canvases; every step after it changes
    // something behind that list.
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click"));

    // A canvas created after the list was built, with order 1 over the default canvas, must be
    // found by the next tap.
    Canvas* top = MakeCanvas("top", 1);
    MakeButton("C", top, 0, 0, 100, 100);
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("C.down", "C.up", "C.click"));

    top->SetEnabled(false);
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click"));

    // Enabled again before it is destroyed, so that the destruction alone explains why the tap
    // goes back to A.
    top->SetEnabled(true);
    world.Destroy(top->GetSceneObject());
    Frames(1);
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A.down", "A.up", "A.click"));

    // This switches off the object that carries the canvas, not the canvas component, and both
    // buttons below it stop being hit.
    canvas->GetSceneObject()->SetActive(false);
    input.Tap({50, 50});
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
