// Racers' labels as the renderer draws them: kept inside the screen, never printed over each
// other, the player's never covered. A racer is a body (a rigidbody) with its label above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TestScene.h"
#include "engine/gl/Screenshot.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"

namespace engine::test {
namespace {

using gl::Picture;

struct Racer {
    const char* text;
    Vec3 label;  // where the label hangs, world units
    Vec4 color;
    bool player = false;
};

const Vec4 kYellow{1.0f, 0.85f, 0.1f, 1.0f};
const Vec3 kCamera{0.0f, 4.0f, -12.0f};  // TestScene's camera
const Vec3 kYou{0.0f, 2.5f, 4.0f};

// A point on the line from the camera through the player's label: at t = 1 the label itself.
Vec3 inLine(float t) { return kCamera + t * (kYou - kCamera); }

void addRacer(Engine& e, const Racer& r) {
    GameObject& body = e.createObject(r.text);
    body.setPosition(r.label - Vec3(0.0f, 2.0f, 0.0f));
    auto& rb = body.addComponent<Rigidbody>();
    rb.isKinematic = true;
    rb.useGravity = false;
    GameObject& tag = e.createObject(std::string(r.text) + "Label", &body);
    tag.setLocalPosition({0.0f, 2.0f, 0.0f});
    auto& t = tag.addComponent<TextLabel>();
    t.text = r.text;
    t.fontSize = 0.6f;
    t.color = r.color;
    t.keepOnScreen = true;
    t.onTop = r.player;
    t.maxScreenHeight = 0.035f;
}

// Pixels of `img` within `tolerance` of `color`, and the leftmost and rightmost of them.
struct Ink {
    int count = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ink inkOf(const Picture& img, const Vec4& color, float tolerance = 0.12f) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const auto* p = img.at(x, y);
            const Vec3 c = Vec3(p[0], p[1], p[2]) / 255.0f;
            if (glm::length(c - Vec3(color)) > tolerance) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TestWindow>();
        if (!window->ok()) GTEST_SKIP() << "no GL context here: " << window->error;
    }
    // The picture of the test scene with `racers` in it.
    Picture shoot(const std::vector<Racer>& racers, const std::string& name) {
        TestScene scene;
        scene.panel->setActive(false);
        for (const Racer& r : racers) addRacer(*scene.engine, r);
        const Picture img = window->render(*scene.engine, 3);
        std::string error;
        EXPECT_TRUE(gl::writePng(img, screenshotPath("labels_" + name), error)) << error;
        return img;
    }
    std::unique_ptr<TestWindow> window;
};

TEST_F(Labels, RacersAtTheEdgeAndInLineWithThePlayerAreAllReadable) {
    const Racer you{"YOU", kYou, kYellow, true};
    const std::vector<Racer> others = {
        // In a line with the player: one nearer the camera, one farther.
        {"NEAR", inLine(0.6f), {1.0f, 0.25f, 0.25f, 1.0f}},
        {"FAR", inLine(1.6f), {0.2f, 1.0f, 0.3f, 1.0f}},
        // Two far off to the left at about the same height: both slid to the left edge.
        {"LEFTA", {-40.0f, 2.5f, 6.0f}, {0.2f, 0.9f, 1.0f, 1.0f}},
        {"LEFTB", {-40.0f, 2.6f, 7.0f}, {1.0f, 0.3f, 1.0f, 1.0f}},
        // One off to the right.
        {"RIGHT", {45.0f, 3.0f, 10.0f}, {0.6f, 0.35f, 1.0f, 1.0f}},
    };
    std::vector<Racer> all = others;
    all.push_back(you);
    const Picture crowd = shoot(all, "crowd");
    const Ink youAlone = inkOf(shoot({you}, "you_alone"), you.color);
    const Ink youInCrowd = inkOf(crowd, you.color);
    ASSERT_GT(youAlone.count, 100);
    // The player's label is where it was and nothing covers any of it.
    EXPECT_GE(youInCrowd.count, youAlone.count * 95 / 100);
    EXPECT_NEAR(youInCrowd.left, youAlone.left, 1);
    EXPECT_NEAR(youInCrowd.top, youAlone.top, 1);
    for (const Racer& r : others) {
        const Ink alone = inkOf(shoot({you, r}, r.text), r.color);
        const Ink inCrowd = inkOf(crowd, r.color);
        ASSERT_GT(alone.count, 50) << r.text;
        // Whole, not cut or printed over: as much ink as drawn beside the player alone, all of
        // it inside the screen with a margin.
        EXPECT_GE(inCrowd.count, alone.count * 90 / 100) << r.text;
        EXPECT_GE(inCrowd.left, 3) << r.text;
        EXPECT_LE(inCrowd.right, crowd.width - 4) << r.text;
        EXPECT_GE(inCrowd.top, 3) << r.text;
        EXPECT_LE(inCrowd.bottom, crowd.height - 4) << r.text;
    }
}

// A label's letters are ringed by a dark rim as wide as a sixteenth of the line or so: no letter
// pixel meets the sky beside it, and the rim reaches no farther from the letters than that.
TEST_F(Labels, EveryLetterIsRingedByADarkRimOfItsWidth) {
    TestScene scene;
    scene.panel->setActive(false);
    scene.box->setActive(false);
    GameObject& o = scene.engine->createObject("Label");
    o.setPosition({0.0f, 5.0f, -4.0f});  // above the horizon: sky behind it
    auto& t = o.addComponent<TextLabel>();
    t.text = "Wave 8";
    t.fontSize = 1.0f;
    t.color = {1.0f, 1.0f, 1.0f, 1.0f};
    const Picture img = window->render(*scene.engine, 2);
    std::string error;
    EXPECT_TRUE(gl::writePng(img, screenshotPath("labels_rim"), error)) << error;
    // Letter, rim, the sky as it is at the screen's left edge on the same row, or a blend.
    enum Kind { Sky, Letter, Rim, Between };
    const auto colorAt = [&](int x, int y) {
        const auto* p = img.at(x, y);
        return Vec3(p[0], p[1], p[2]) / 255.0f;
    };
    const auto kindAt = [&](int x, int y) {
        const Vec3 c = colorAt(x, y);
        if (glm::length(c - Vec3(1.0f)) < 0.15f) return Letter;
        if (glm::length(c - Vec3(0.04f, 0.06f, 0.12f)) < 0.15f) return Rim;
        if (glm::length(c - colorAt(2, y)) < 0.1f) return Sky;
        return Between;
    };
    const Ink letters = inkOf(img, t.color, 0.15f);
    ASSERT_GT(letters.count, 1000);
    ASSERT_GT(letters.left, 10);
    const int inkHeight = letters.bottom - letters.top + 1;
    int rims = 0, bare = 0;
    float reach = 0.0f;  // the farthest a rim pixel lies from the nearest letter pixel
    const int look = inkHeight / 4;
    for (int y = std::max(1, letters.top - look);
         y < std::min(img.height - 1, letters.bottom + look); ++y)
        for (int x = std::max(1, letters.left - look);
             x < std::min(img.width - 1, letters.right + look); ++x) {
            const Kind k = kindAt(x, y);
            if (k == Letter) {
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (kindAt(x + dx, y + dy) == Sky) ++bare;
            } else if (k == Rim) {
                ++rims;
                float nearest = 1e9f;
                for (int v = y - look; v <= y + look; ++v)
                    for (int u = x - look; u <= x + look; ++u)
                        if (u >= 0 && v >= 0 && u < img.width && v < img.height &&
                            kindAt(u, v) == Letter)
                            nearest = std::min(nearest, std::hypot(float(u - x), float(v - y)));
                reach = std::max(reach, nearest);
            }
        }
    EXPECT_EQ(bare, 0);
    EXPECT_GT(rims, letters.count / 4);
    // A cap's height is about five eighths of a line: the rim's 0.06 lines are about a tenth of
    // it, with the letters' soft edges a pixel or two either way.
    EXPECT_GE(reach, 0.06f * float(inkHeight));
    EXPECT_LE(reach, 0.14f * float(inkHeight) + 2.0f);
}

}  // namespace
}  // namespace engine::test
