// Pictures of small scenes drawn by the desktop renderer, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "TestScene.h"
#include "engine/desktop/Screenshot.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Widgets.h"

namespace engine::test {
namespace {

using desktop::Image;

Vec3 pixel(const Image& img, int x, int y) {
    const auto* p = img.at(x, y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Share of the pixels in rows [y0, y1) nearer to `near` than to `far`.
float shareNearer(const Image& img, int y0, int y1, const Vec3& nearColor, const Vec3& farColor) {
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width; ++x, ++total)
            if (distance(pixel(img, x, y), nearColor) < distance(pixel(img, x, y), farColor)) ++hits;
    return total ? float(hits) / float(total) : 0.0f;
}

void save(const Image& img, const std::string& name) {
    std::string error;
    EXPECT_TRUE(desktop::writePng(img, screenshotPath(name), error)) << error;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TestWindow>();
        if (!window->ok()) GTEST_SKIP() << "no GL context here: " << window->error;
    }
    std::unique_ptr<TestWindow> window;
    TestScene scene;
};

TEST_F(Drawing, WaterColourDominatesTheLowerHalf) {
    const Image img = window->render(*scene.engine, 3);
    save(img, "water_scene");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GT(shareNearer(img, img.height / 2, img.height, Vec3(kWaterColor), Vec3(kSkyColor)),
              0.8f);
    // The top rows are sky.
    EXPECT_GT(shareNearer(img, 0, 40, Vec3(kSkyColor), Vec3(kWaterColor)), 0.9f);
}

}  // namespace
}  // namespace engine::test
