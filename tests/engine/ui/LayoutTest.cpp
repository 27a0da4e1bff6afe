// Element rectangles: anchors, pivot, size, position, nesting and local scale.
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// Checks the screen rectangles that RectTransform::screenRect and elementRect give on a 1080 x
// 1920 screen, where x grows to the right and y downwards from the top left corner. A table of
// cases sets up one root element at a time; the tests after it nest elements, scale a parent and
// leave out the RectTransform. Each test builds its own UiWorld and runs no frame, so a rectangle
// has to be right as soon as the fields are set. expectRect compares within a thousandth of a
// unit, which absorbs float rounding.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.w, w, 1e-3f);
    EXPECT_NEAR(r.h, h, 1e-3f);
}

// One row of the table. The name becomes part of the test's name, so GoogleTest needs it unique
// and made of letters, digits and underscores.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Vec3 scale;
    Rect expected;
};

class RootLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RootLayout, PlacesElementInScreen) {
    const LayoutCase& c = GetParam();
    UiWorld w;
    GameObject& o = w.engine.createObject("e");
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    // The scale belongs to the object, not to the RectTransform, yet screenRect must include it.
    o.setLocalScale(c.scale);
    expectRect(rt.screenRect(), c.expected.x, c.expected.y, c.expected.w, c.expected.h);
}

// Size is the anchor span plus sizeDelta: stretchedInset gives 1080 - 80 = 1000, split into 40
// each side by the middle pivot. The pivot point stays put under scale: halfScaleAboutCentre keeps
// (540, 960), so x is 540 - 50 = 490 and y is 960 - 25 = 935. In mirrored the element extends left
// from 100 to -100, and the width is still reported as 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootLayout,
    testing::Values(
        LayoutCase{
            "stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec3(1), {0, 0, 1080, 1920}},
        LayoutCase{"stretchedInset",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-80, -100},
                   Vec3(1),
                   {40, 50, 1000, 1820}},
        LayoutCase{"centred",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   Vec3(1),
                   {440, 910, 200, 100}},
        LayoutCase{"topLeftPivot",
                   {0, 0},
                   {0, 0},
                   {0, 0},
                   {10, 20},
                   {200, 100},
                   Vec3(1),
                   {10, 20, 200, 100}},
        LayoutCase{"bottomRightPivot",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -20},
                   {200, 100},
                   Vec3(1),
                   {870, 1800, 200, 100}},
        LayoutCase{
            "topStrip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 120}, Vec3(1), {0, 30, 1080, 120}},
        LayoutCase{"halfScaleAboutCentre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   Vec3(0.5f),
                   {490, 935, 100, 50}},
        LayoutCase{"doubleScaleAboutCorner",
                   {0, 0},
                   {0, 0},
                   {0, 0},
                   {100, 100},
                   {200, 100},
                   Vec3(2, 2, 1),
                   {100, 100, 400, 200}},
        LayoutCase{"mirrored",
                   {0, 0},
                   {0, 0},
                   {0, 0},
                   {100, 100},
                   {200, 100},
                   Vec3(-1, 1, 1),
                   {-100, 100, 200, 100}}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST(Layout, ChildIsPlacedInParentRectangle) {
    UiWorld w;
    GameObject& panel = w.element("panel", {100, 200, 400, 300});
    GameObject& child = w.engine.createObject("child", &panel);
    auto& rt = child.addComponent<RectTransform>();
    rt.anchorMin = {0.5f, 1.0f};  // bottom middle of the panel
    rt.anchorMax = {0.5f, 1.0f};
    rt.pivot = {0.5f, 1.0f};
    rt.anchoredPosition = {0, -10};
    rt.sizeDelta = {100, 50};
    // The anchor is at (100 + 0.5 * 400, 200 + 300) = (300, 500). The offset lifts it to y 490,
    // and the bottom middle pivot puts the corner at (300 - 50, 490 - 50).
    expectRect(rt.screenRect(), 250, 440, 100, 50);
}

TEST(Layout, ParentScaleMovesAndScalesChildrenAboutParentPivot) {
    UiWorld w;
    GameObject& badge = w.engine.createObject("badge");
    auto& brt = badge.addComponent<RectTransform>();  // 200 x 200 centred, pivot in the middle
    brt.sizeDelta = {200, 200};
    GameObject& label = w.element("label", {0, 0, 100, 100}, &badge);  // badge's top left quarter
    // The badge's corner is at (540 - 100, 960 - 100), and the label starts there.
    expectRect(elementRect(label), 440, 860, 100, 100);
    badge.setLocalScale(Vec3(0.5f));
    // The badge shrinks to 100 x 100 about the screen centre; its quarter goes with it.
    expectRect(elementRect(badge), 490, 910, 100, 100);
    expectRect(elementRect(label), 490, 910, 50, 50);
}

TEST(Layout, ObjectWithoutRectTransformSpansItsParent) {
    UiWorld w;
    GameObject& root = w.engine.createObject("Canvas");  // a plain root: the full screen
    expectRect(elementRect(root), 0, 0, 1080, 1920);
    GameObject& panel = w.element("panel", {100, 100, 300, 300}, &root);
    // With no RectTransform this object takes the panel's rectangle, so an element below it still
    // has an origin to be placed from.
    GameObject& plain = w.engine.createObject("plain", &panel);
    expectRect(elementRect(plain), 100, 100, 300, 300);
    GameObject& inner = w.element("inner", {10, 10, 50, 50}, &plain);
    // The offsets add up through the plain object: 100 + 10 on both axes.
    expectRect(elementRect(inner), 110, 110, 50, 50);
}

}  // namespace
