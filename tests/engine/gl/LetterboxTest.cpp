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

}  // namespace
}  // namespace engine::gl
