// Fitting the reference screen into windows of any shape, and undoing it for the pointer.
#include <gtest/gtest.h>

#include "engine/gl/Letterbox.h"

namespace engine::gl {
namespace {

struct FitCase {
    int w, h;
    PixelRect expected;
};

TEST(Letterbox, FitsTheReferenceShapeCentred) {
    const FitCase cases[] = {
        {540, 960, {0, 0, 540, 960}},  // the default window: exact fit
        {1080, 1920, {0, 0, 1080, 1920}},
        {1080, 960, {270, 0, 540, 960}},  // wider: bars left and right
        {540, 1200, {0, 0, 540, 1200}},   // taller: filled, the reference screen grows
        {541, 960, {0, 0, 540, 960}},     // a pixel wider: a bar of one pixel
        {0, 960, {0, 0, 0, 0}},           // minimised
    };
    for (const FitCase& c : cases) {
        const PixelRect r = letterbox(c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.expected.h) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, TallerScreensShowATallerReferenceScreen) {
    const struct {
        int w, h;
        float height;
    } cases[] = {
        {1080, 1920, 1920.0f}, {1170, 2532, 2337.2307f},  // 19.5:9
        {1440, 3200, 2400.0f},                            // 20:9
        {1920, 1080, 1920.0f},                            // wider: letterboxed, the 9:16 screen
        {0, 0, 1920.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(referenceHeight(letterbox(c.w, c.h)), c.height, 1e-2f) << c.w << "x" << c.h;
}

struct PointCase {
    int w, h;
    Vec2 window;
    Vec2 reference;
};

TEST(Letterbox, WindowPointsBecomeReferencePixels) {
    const PointCase cases[] = {
        {540, 960, {0, 0}, {0, 0}},
        {540, 960, {270, 480}, {540, 960}},
        {540, 960, {540, 960}, {1080, 1920}},
        {1080, 960, {270, 0}, {0, 0}},  // left edge of the picture, not of the window
        {1080, 960, {540, 480}, {540, 960}},
        {1080, 960, {100, 480}, {-340, 960}},  // on the bar: outside the screen
        {540, 1200, {135, 360}, {270, 720}},   // taller: the same scale up as across
        {1170, 2532, {585, 2532}, {540, 2337.2307f}},
    };
    for (const PointCase& c : cases) {
        const PixelRect box = letterbox(c.w, c.h);
        const Vec2 r = surfaceToReference(box, c.window);
        EXPECT_NEAR(r.x, c.reference.x, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.reference.y, 1e-3f) << c.w << "x" << c.h;
        const Vec2 back = referenceToSurface(box, r);
        EXPECT_NEAR(back.x, c.window.x, 1e-3f);
        EXPECT_NEAR(back.y, c.window.y, 1e-3f);
    }
}

TEST(Letterbox, ADragOfTheSameShareOfTheWidthIsTheSameReferenceDistanceOnEveryPhone) {
    // The surfer moves by the drag's reference pixels (times the drag scale), so a finger that
    // crosses the same share of the screen's width steers as far on every phone: 9:16, 19.5:9,
    // 20:9, and a desktop window letterboxed to 9:16.
    const struct { int w, h; } screens[] = {{1080, 1920}, {1170, 2532}, {1440, 3200}, {1280, 720}};
    for (const auto& s : screens) {
        const PixelRect box = letterbox(s.w, s.h);
        const float across = 0.2f * float(box.w);  // a fifth of the picture's width
        const Vec2 from(float(box.x) + 0.4f * float(box.w), float(box.y) + 0.7f * float(box.h));
        const Vec2 a = surfaceToReference(box, from);
        const Vec2 b = surfaceToReference(box, from + Vec2(across, 0.0f));
        EXPECT_NEAR(b.x - a.x, 216.0f, 1e-3f) << s.w << "x" << s.h;
        EXPECT_NEAR(b.y - a.y, 0.0f, 1e-3f) << s.w << "x" << s.h;
        // Up the screen, a drag of the same window pixels is as long in reference pixels.
        const Vec2 c = surfaceToReference(box, from + Vec2(0.0f, across));
        EXPECT_NEAR(c.y - a.y, 216.0f, 1e-3f) << s.w << "x" << s.h;
    }
}

}  // namespace
}  // namespace engine::gl
