// Sliders, button looks and content-bound clicks, and the types as content and copies see them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Button;
using engine::Slider;
using engine::SliderDirection;
using engine::UiRect;
using engine::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::UiTest;

// Checks the UI controls through their public results: values, anchors, tints, recorded events and
// laid-out rectangles. Slider tests build their slider with the helper here, whose callback
// appends each reported value to a shared list. Button tests queue pointer input and then run a
// frame, which is when the input takes effect. The remaining tests create the types by registered
// name, by copying an object tree and by loading a JSON scene, where references between parts must
// lead to the right objects.
class ControlsTest : public UiTest {
protected:
    // The callback is added last, so changes of value caused by setting up the range are not
    // recorded.
    Slider* MakeSlider(float min, float max, bool whole) {
        auto* s = world.CreateObject("slider")->AddComponent<Slider>();
        s->SetMaxValue(max);
        s->SetMinValue(min);
        s->SetWholeNumbers(whole);
        s->ValueChangedEvent().AddCallback([this](float v) { changes.push_back(v); });
        return s;
    }
    std::vector<float> changes;
};

TEST_F(ControlsTest, SliderClampsAndRoundsWholeNumbersHalfToEven) {
    struct Case {
        float min, max;
        bool whole;
        float set, value;
    };
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, where rounding
    // away from zero would give 3 and -3. In the reversed range from 4 to 2, both 3 and 1 end at
    // 4.
    const std::vector<Case> cases = {
        {0, 10, false, 12, 10},   {0, 10, false, -1, 0},  {0, 10, false, 2.25f, 2.25f},
        {0, 10, true, 2.5f, 2},   {0, 10, true, 3.5f, 4}, {0, 10, true, 2.6f, 3},
        {-5, 5, true, -2.5f, -2}, {4, 2, false, 3, 4},  // a minimum above the maximum wins
        {4, 2, false, 1, 4},
    };
    for (const Case& c : cases) {
        // A new slider for each case, so no value carries over from the one before.
        Slider* s = MakeSlider(c.min, c.max, c.whole);
        s->SetValue(c.set);
        EXPECT_EQ(s->Value(), c.value)
            << "[" << c.min << ", " << c.max << "] whole " << c.whole << " set " << c.set;
    }
}

TEST_F(ControlsTest, SliderTellsOnlyRealChanges) {
    Slider* s = MakeSlider(0, 10, false);
    changes.clear();
    s->SetValue(4);
    s->SetValue(4);
    s->SetValue(40);  // clamps to 10
    s->SetValue(12);  // still 10
    // Moves the value from 10 to 6 without a report, which is why 6 is missing from the expected
    // list.
    s->SetValueWithoutNotify(6);
    EXPECT_EQ(s->Value(), 6);
    s->SetMaxValue(5);  // a new maximum below the value pulls it down, and says so
    s->SetMaxValue(8);  // does not push it back up
    // The value is 5 and already whole, so switching to whole numbers changes nothing and reports
    // nothing.
    s->SetWholeNumbers(true);
    // Half of the range from 0 to 8 is 4, the last value reported.
    s->SetNormalizedValue(0.5f);
    EXPECT_THAT(changes, ElementsAre(4, 10, 5, 4));
}

TEST_F(ControlsTest, SliderDrivesFillAndHandleAnchorsAlongItsDirection) {
    Slider* s = MakeSlider(0, 8, false);
    auto* fill = world.CreateObject("fill")->AddComponent<UiRect>();
    auto* handle = world.CreateObject("handle")->AddComponent<UiRect>();
    s->SetFillRect(fill);
    s->SetHandleRect(handle);
    // 2 in a range of 0 to 8 is a quarter. The fill spans from 0 to 0.25 along x, while both
    // anchors of the handle sit at 0.25, so it marks a point; across the direction both cover the
    // full height.
    s->SetValue(2);
    EXPECT_EQ(s->NormalizedValue(), 0.25f);
    EXPECT_EQ(fill->AnchorMin(), Vec2(0, 0));
    EXPECT_EQ(fill->AnchorMax(), Vec2(0.25f, 1));
    EXPECT_EQ(handle->AnchorMin(), Vec2(0.25f, 0));
    EXPECT_EQ(handle->AnchorMax(), Vec2(0.25f, 1));

    // No frame is run in between: the setter itself must move the anchors. Filling from the top
    // puts the quarter between 1 - 0.25 = 0.75 and 1.
    s->SetDirection(SliderDirection::TopToBottom);
    EXPECT_EQ(fill->AnchorMin(), Vec2(0, 0.75f));
    EXPECT_EQ(fill->AnchorMax(), Vec2(1, 1));

    // A range of zero length leaves nothing to divide by, and the normalized value is defined as
    // 0.
    s->SetMaxValue(0);  // min equals max
    EXPECT_EQ(s->NormalizedValue(), 0);
}

TEST_F(ControlsTest, ButtonTintFollowsItsState) {
    Button* b = MakeButton("b", MakeCanvas("c"), 0, 0, 100, 100);
    EXPECT_EQ(b->CurrentTint(), b->NormalColor());
    // Input waits for the next frame, so the tint is read only after one has run.
    input.PointerDown({5, 5});
    Frames(1);
    EXPECT_EQ(b->CurrentTint(), b->PressedColor());
    b->SetEnabled(false);  // switching off drops the press
    b->SetEnabled(true);
    EXPECT_FALSE(b->IsPressed());
    input.PointerUp({5, 5});
    Frames(1);
    // The release adds no entry, because the press it would have ended was dropped when the button
    // was switched off.
    EXPECT_THAT(Take(), ElementsAre("b.down"));
}

class Receiver : public engine::Component, public engine::UiActionReceiver {
    DW_COMPONENT(Receiver, "Test.Receiver")

public:
    bool OnUiAction(std::string_view action) override {
        // Returning false tells the button that the action is unknown here; the click test relies
        // on that for its logged message.
        if (action != "Ping") return false;
        calls.emplace_back(action);
        return true;
    }
    std::vector<std::string> calls;
};

TEST_F(ControlsTest, ContentBoundClickActionsRunBeforeListenersAndSurviveClearingThem) {
    Button* b = MakeButton("b", MakeCanvas("c"), 0, 0, 100, 100);
    auto* receiver = world.CreateObject("receiver")->AddComponent<Receiver>();
    b->AddClickAction({receiver, "Ping"});
    // The receiver refuses this action. That must be logged once and must not keep the listener,
    // which comes after it, from running.
    b->AddClickAction({receiver, "Pong"});
    b->ClickEvent().AddCallback([&] { receiver->calls.push_back("listener"); });

    input.Tap({5, 5});
    Frames(1);
    EXPECT_THAT(receiver->calls, ElementsAre("Ping", "listener"));
    EXPECT_EQ(log->Count("Button 'b': 'Test.Receiver' on 'receiver' has no action 'Pong'"), 1);

    // Clears the callbacks alone. Actions bound with AddClickAction are kept apart from them, so
    // the second tap still delivers Ping.
    b->ClickEvent().Clear();
    receiver->calls.clear();
    input.Tap({5, 5});
    Frames(1);
    EXPECT_THAT(receiver->calls, ElementsAre("Ping"));
}

TEST_F(ControlsTest, EveryTypeIsRegisteredByItsName) {
    // A registry of its own, so the names found can only come from the registration call below.
    engine::TypeRegistry types;
    engine::RegisterUiTypes(types);
    for (const char* name : {"Canvas", "UiRect", "Image", "Text", "Button", "Slider"}) {
        auto c = types.CreateComponent(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->TypeName(), name);
    }
}

TEST_F(ControlsTest, ACopyKeepsEveryFieldAndPointsAtItsOwnParts) {
    engine::RegisterUiTypes(world.Types());
    engine::Canvas* canvas = MakeCanvas("c");
    engine::SceneObject* root = MakeNode("button", canvas, 10, 20, 30, 40);
    // Replaces the position given to MakeNode in order to add a depth of 5, which the copy has to
    // keep too.
    root->GetComponent<UiRect>()->SetAnchoredPosition3D({10, 20, 5});
    root->GetComponent<UiRect>()->SetPivot({0.25f, 0.75f});
    auto* image = root->AddComponent<engine::Image>();
    image->SetColor({0.5f, 0.25f, 1, 0.75f});
    image->SetSprite("ui/round");
    auto* b = root->AddComponent<Button>();
    b->SetTargetGraphic(image);
    b->SetInteractable(false);
    auto* text =
        MakeNode("label", root->GetTransform(), 0, 0, 30, 40)->AddComponent<engine::Text>();
    text->SetText("Next");
    text->SetFontSize(32);
    text->SetAlignment(engine::TextAlignment::MiddleCenter);
    text->SetRaycastTarget(false);

    engine::SceneObject* copy = engine::Instantiate(*root, canvas->GetTransform());
    ASSERT_NE(copy, nullptr);
    auto* copyRect = copy->GetComponent<UiRect>();
    EXPECT_EQ(copyRect->AnchoredPosition3D(), engine::Vec3(10, 20, 5));
    EXPECT_EQ(copyRect->Pivot(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(copyRect->SizeDelta(), Vec2(30, 40));
    auto* copyImage = copy->GetComponent<engine::Image>();
    EXPECT_EQ(copyImage->Color(), (engine::Color{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(copyImage->Sprite(), "ui/round");
    auto* copyButton = copy->GetComponent<Button>();
    EXPECT_FALSE(copyButton->Interactable());
    // The reference must be moved over to the copy's own image; still pointing at the original's
    // image would fail here.
    EXPECT_EQ(copyButton->TargetGraphic(), copyImage);
    // The label is reached through the copy's first child, which shows that children are copied
    // along with their components.
    auto* copyText =
        copy->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<engine::Text>();
    EXPECT_EQ(copyText->GetText(), "Next");
    EXPECT_EQ(copyText->FontSize(), 32);
    EXPECT_EQ(copyText->Alignment(), engine::TextAlignment::MiddleCenter);
    EXPECT_FALSE(copyText->RaycastTarget());
}

TEST_F(ControlsTest, ASceneFromContentIsLaidOutAndClickable) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / "ui_content";
    // Opening an output stream does not create directories, so they must exist first.
    fs::create_directories(root / "scenes");
    // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
    // before the scene is loaded. The button refers to the hub, which comes later in the text, so
    // references must also resolve forwards.
    std::ofstream(root / "scenes" / "Hud.json") << R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [
        {"type": "Canvas", "fields": {"m_ScaleMode": 1, "m_ReferenceResolution": [540, 960],
                                      "m_SortingOrder": 2}}],
       "children": [
        {"id": "play", "name": "Play", "components": [
          {"type": "UiRect", "fields": {"m_AnchorMin": [0.5, 0], "m_AnchorMax": [0.5, 0],
                                        "m_Pivot": [0.5, 0], "m_SizeDelta": [200, 100],
                                        "m_AnchoredPosition": [0, 50, 0]}},
          {"type": "Image", "fields": {"m_Color": "#FF000080", "m_Sprite": "ui/play"}},
          {"type": "Button", "fields": {"m_TargetGraphic": {"ref": "play", "component": "Image"},
                                        "m_OnClick": [{"m_Target": {"ref": "hub",
                                                                    "component": "Test.Receiver"},
                                                       "m_Method": "Ping"}]}}]},
        {"id": "bar", "name": "Bar", "components": [
          {"type": "UiRect", "fields": {"m_AnchorMin": [0, 1], "m_AnchorMax": [1, 1],
                                        "m_Pivot": [0.5, 1], "m_SizeDelta": [0, 20]}},
          {"type": "Slider", "fields": {"m_MaxValue": 10, "m_Value": 14, "m_WholeNumbers": true}},
          {"type": "Text", "fields": {"m_Text": "Level 1", "m_FontSize": 40, "m_Alignment": 4}}]}
       ]},
      {"id": "hub", "name": "Hub", "components": [{"type": "Test.Receiver"}]}
    ]})";
    RegisterUiTypes(world.Types());
    // The scene names this test type as well, and it is not one of the UI types, so it is
    // registered separately before loading.
    world.Types().RegisterComponent<Receiver>();
    engine::SceneLoader loader(world, root);
    ASSERT_TRUE(world.LoadSceneNow("Hud"));
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0);

    // In reference units the button is 200 wide and centred on 270, so it starts at 170, with its
    // bottom at 50. Doubled by the scale, that is 340, 100, 400 and 200.
    engine::SceneObject* play = world.FindObject("Canvas/Play");
    ASSERT_NE(play, nullptr);
    // 1080 x 1920 against 540 x 960: scale 2.
    EXPECT_EQ(play->GetComponent<UiRect>()->ScreenRect(), (engine::Rect{340, 100, 400, 200}));
    // The last two hex digits of the colour are the alpha: 80 in hex is 128 of 255.
    EXPECT_EQ(play->GetComponent<engine::Image>()->Alpha(), 128.0f / 255.0f);
    EXPECT_EQ(play->GetComponent<Button>()->TargetGraphic(), play->GetComponent<engine::Image>());
    auto* slider = world.FindObject("Canvas/Bar")->GetComponent<Slider>();
    EXPECT_EQ(slider->Value(), 10);  // brought into range when created
    // Stretched across the top edge: 540 wide and from 940 to 960 in reference units, doubled on
    // screen.
    EXPECT_EQ(world.FindObject("Canvas/Bar")->GetComponent<UiRect>()->ScreenRect(),
              (engine::Rect{0, 1880, 1080, 40}));

    // Inside the button's screen rectangle, which covers x from 340 to 740 and y from 100 to 300.
    input.Tap({540, 150});
    Frames(1);
    EXPECT_THAT(world.FindObject("Hub")->GetComponent<Receiver>()->calls, ElementsAre("Ping"));
    fs::remove_all(root);
}

}  // namespace
