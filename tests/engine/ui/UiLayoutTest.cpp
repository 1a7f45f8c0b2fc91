// Layout of nested rectangles on canvases, canvas scaling, and the node's scale and turn.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Canvas;
using engine::CanvasScaleMode;
using engine::Rect;
using engine::UiRect;
using engine::Vec2;
using uitest::UiTest;

// Used in failure messages only. std::to_string prints six decimals, so two rectangles that differ
// by less can look the same here and still compare unequal.
std::string Show(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           ", " + std::to_string(r.height) + ")";
}

class UiLayoutTest : public UiTest {
protected:
    // Creates a child node and places it in canvas units. The size is the parent's size times the
    // distance between the anchors, plus sizeDelta; the position moves the pivot from its anchor
    // point. In a parent 1040 wide, anchors 0 and 1 with a sizeDelta of -100 give a width of 940.
    UiRect* AddRect(engine::Component* parent, const std::string& name, Vec2 anchorMin,
                    Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 sizeDelta) {
        engine::SceneObject* o = world.CreateObject(name, parent->GetTransform());
        auto* r = o->AddComponent<UiRect>();
        r->SetAnchors(anchorMin, anchorMax);
        r->SetPivot(pivot);
        r->SetAnchoredPosition(position);
        r->SetSizeDelta(sizeDelta);
        return r;
    }
};

TEST_F(UiLayoutTest, NestedRectanglesFollowAnchorsAndPivotAtTwoScreenSizes) {
    // Authored for 1080 x 1920, scaled by width: on 2160 x 4320 the scale is 2 and the canvas
    // is 1080 x 2160 units, taller than the reference.
    Canvas* canvas = MakeCanvas("canvas");
    canvas->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    // With 0 the width alone decides the scale. The taller screen then gives a taller canvas and
    // not a larger scale, which separates the two expected columns.
    canvas->SetMatchWidthOrHeight(0);
    // Stretched over the canvas with a 20-unit margin.
    UiRect* panel = AddRect(canvas, "panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
    // A second level of nesting: the inset case uses this box as its parent, so its result depends
    // on the panel and the box both being laid out correctly.
    UiRect* box =
        AddRect(panel, "box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});

    struct Case {
        const char* name;
        UiRect* parent;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect onSmall, onLarge;  // screen pixels on 1080 x 1920 and on 2160 x 4320
    };
    // On the small screen the panel covers x 20 to 1060 and y 20 to 1900. In the top-right case
    // the pivot lands at (1050, 1890), and subtracting the size 200 by 100 gives (850, 1790). On
    // the large screen the panel's top is at 2140 units, so the lower edge is at 2140 - 10 - 100 =
    // 2030 units, or 4060 pixels.
    const std::vector<Case> cases = {
        {"bottom-left corner",
         panel,
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {30, 40, 100, 50},
         {60, 80, 200, 100}},
        {"top-right corner, pivot there",
         panel,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {200, 100},
         {850, 1790, 200, 100},
         {1700, 4060, 400, 200}},
        {"bar stretched along the bottom",
         panel,
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 30},
         {-100, 80},
         {70, 50, 940, 80},
         {140, 100, 1880, 160}},
        {"centred box",
         panel,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 300},
         {390, 810, 300, 300},
         {780, 1860, 600, 600}},
        {"inset inside the centred box",
         box,
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -100},
         {440, 860, 200, 200},
         {880, 1960, 400, 400}},
        {"anchors apart in x only, pivot top-left",
         panel,
         {0.25f, 0.5f},
         {0.75f, 0.5f},
         {0, 1},
         {0, 0},
         {0, 64},
         {280, 896, 520, 64},
         {560, 2032, 1040, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiRect* r =
            AddRect(c.parent, c.name, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
        input.SetScreenSize(1080, 1920);
        EXPECT_EQ(r->ScreenRect(), c.onSmall) << Show(r->ScreenRect());
        // The same node is measured again after the resize, so its rectangle has to follow the
        // current screen size and not the first answer.
        input.SetScreenSize(2160, 4320);
        EXPECT_EQ(r->ScreenRect(), c.onLarge) << Show(r->ScreenRect());
        // Canvas units do not depend on the scale, only on the canvas's shape.
        EXPECT_EQ(r->Size(), c.onLarge.Size() / 2.0f);
        // The current screen is still 2160 x 4320 here, so passing a size must lay out for that
        // size instead of the current one.
        EXPECT_EQ(r->ScreenRect(Vec2(1080, 1920)), c.onSmall);
    }
}

TEST_F(UiLayoutTest, CanvasScaleFactor) {
    struct Case {
        CanvasScaleMode mode;
        float constant, match;
        Vec2 screen;
        float scale;
    };
    // At match 0.5 the two ratios are combined by multiplying, not by averaging. For 2160 x 960
    // they are 2 and 0.5, whose geometric mean is 1, while a plain average would give 1.25. For
    // 4320 x 1920 they are 4 and 1, which gives 2.
    const std::vector<Case> cases = {
        {CanvasScaleMode::ConstantPixelSize, 1, 0, {2160, 1920}, 1},
        {CanvasScaleMode::ConstantPixelSize, 2, 0, {640, 480}, 2},
        {CanvasScaleMode::ScaleWithScreenSize, 1, 0, {2160, 1920}, 2},    // follows the width
        {CanvasScaleMode::ScaleWithScreenSize, 1, 1, {2160, 1920}, 1},    // follows the height
        {CanvasScaleMode::ScaleWithScreenSize, 1, 0.5f, {2160, 960}, 1},  // x2 and x0.5 cancel
        {CanvasScaleMode::ScaleWithScreenSize, 1, 0.5f, {4320, 1920}, 2},
    };
    Canvas* canvas = MakeCanvas("canvas");
    canvas->SetReferenceResolution({1080, 1920});
    for (const Case& c : cases) {
        // One canvas serves all cases, so mode, constant and match are set each time and nothing
        // carries over from the case before.
        canvas->SetScaleMode(c.mode);
        canvas->SetConstantScaleFactor(c.constant);
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_EQ(canvas->ScaleFactor(c.screen), c.scale)
            << "screen " << c.screen.x << " x " << c.screen.y << ", match " << c.match;
        EXPECT_EQ(canvas->Size(c.screen), c.screen / c.scale);
    }
}

TEST_F(UiLayoutTest, RootCanvasDrivesItsOwnRectangleAndNestedCanvasesUseTheRootScale) {
    Canvas* canvas = MakeCanvas("canvas");
    canvas->SetConstantScaleFactor(2);
    auto* own = canvas->GetSceneObject()->AddComponent<UiRect>();
    own->SetSizeDelta({5, 5});  // ignored: the canvas covers the screen
    own->SetAnchoredPosition({300, 300});
    EXPECT_EQ(own->ScreenRect(), (Rect{0, 0, 1080, 1920}));
    EXPECT_EQ(own->Size(), Vec2(540, 960));
    // The local rectangle is measured from the pivot. The canvas is 540 by 960 units with its
    // pivot in the centre, so it starts at (-270, -480).
    EXPECT_EQ(canvas->LocalRect(), (Rect{-270, -480, 540, 960}));

    UiRect* holder = AddRect(canvas, "holder", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100});
    auto* nested = holder->GetSceneObject()->AddComponent<Canvas>();
    // The 7 must have no effect: the holder's 10 units of offset and 100 of size become 20 and 200
    // pixels through the root's factor of 2.
    nested->SetConstantScaleFactor(7);  // a nested canvas has no scale of its own
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_EQ(nested->RootCanvas(), canvas);
    EXPECT_EQ(nested->ScaleFactor(), 2);
    EXPECT_EQ(holder->ScreenRect(), (Rect{20, 20, 200, 200}));
    // The nested canvas takes the holder's rectangle, not the screen. The holder's pivot is its
    // lower left corner, so the local rectangle starts at (0, 0).
    EXPECT_EQ(nested->LocalRect(), (Rect{0, 0, 100, 100}));
}

TEST_F(UiLayoutTest, NodeScaleAndTurnApplyAboutThePivot) {
    Canvas* canvas = MakeCanvas("canvas");
    UiRect* r = AddRect(canvas, "r", {0, 0}, {0, 0}, {0.5f, 0.5f}, {500, 500}, {200, 100});
    EXPECT_EQ(r->ScreenRect(), (Rect{400, 450, 200, 100}));

    // The pivot stays at (500, 500) while the size grows to 400 by 300, so the corner moves to
    // (500 - 200, 500 - 150).
    r->GetTransform()->SetLocalScale({2, 3, 1});
    EXPECT_EQ(r->ScreenRect(), (Rect{300, 350, 400, 300}));
    // This point lies outside the unscaled rectangle, so the hit test must use the scale as well.
    EXPECT_TRUE(r->ContainsScreenPoint({310, 360}));
    EXPECT_EQ(r->Size(), Vec2(200, 100));  // the scale is not the size

    // A child inherits the scale.
    UiRect* child = AddRect(r, "child", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    EXPECT_EQ(child->ScreenRect(), (Rect{300, 350, 20, 30}));

    // A quarter turn stands the rectangle on end; the hit test turns with it.
    r->GetTransform()->SetLocalScale({1, 1, 1});
    r->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    Rect turned = r->ScreenRect();
    // Compared with a tolerance because the turn goes through floating-point trigonometry, unlike
    // the exact values above.
    EXPECT_NEAR(turned.x, 450, 1e-3);
    EXPECT_NEAR(turned.y, 400, 1e-3);
    EXPECT_NEAR(turned.width, 100, 1e-3);
    EXPECT_NEAR(turned.height, 200, 1e-3);
    // 90 pixels above the pivot is within the half length of 100 now that the long side is
    // upright. Before the turn the rectangle reached only 50 up, and the next point shows the
    // reverse for x.
    EXPECT_TRUE(r->ContainsScreenPoint({500, 590}));
    EXPECT_FALSE(r->ContainsScreenPoint({590, 500}));

    // Flattened: nothing maps back.
    r->GetTransform()->SetLocalScale({0, 1, 1});
    // Filled with a marker value to show that a failed conversion leaves the output untouched.
    Vec2 local{-1, -1};
    EXPECT_FALSE(r->ScreenToLocal({500, 500}, local));
    EXPECT_EQ(local, Vec2(-1, -1));
    EXPECT_FALSE(r->ContainsScreenPoint({500, 500}));
}

TEST_F(UiLayoutTest, ScreenAndLocalPointsMapBothWays) {
    Canvas* canvas = MakeCanvas("canvas");
    canvas->SetConstantScaleFactor(2);
    UiRect* r = AddRect(canvas, "r", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    Vec2 local;
    // The pivot is at 100 units, or 200 pixels. The point is 10 pixels right of it and 10 below,
    // and dividing by the scale of 2 gives (5, -5).
    ASSERT_TRUE(r->ScreenToLocal({210, 190}, local));
    EXPECT_EQ(local, Vec2(5, -5));  // relative to the pivot, canvas units
    EXPECT_EQ(r->LocalToScreen(local), Vec2(210, 190));
    EXPECT_EQ(r->GetCanvas(), canvas);
}

TEST_F(UiLayoutTest, AnchoredPositionKeepsDepthWhenSetIn2D) {
    Canvas* canvas = MakeCanvas("canvas");
    UiRect* r = AddRect(canvas, "r", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    r->SetAnchoredPosition3D({1, 2, 3});
    // The 2D setter replaces x and y only, so the z of 3 set just before must survive.
    r->SetAnchoredPosition({4, 5});
    EXPECT_EQ(r->AnchoredPosition3D(), engine::Vec3(4, 5, 3));
    EXPECT_EQ(r->AnchoredPosition(), Vec2(4, 5));
    EXPECT_EQ(r->ScreenRect(), (Rect{4, 5, 10, 10}));  // depth does not move it on screen
}

}  // namespace
