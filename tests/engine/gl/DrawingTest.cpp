// Pictures of small scenes drawn by the desktop renderer, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "TestScene.h"
#include "engine/gl/Letterbox.h"
#include "engine/gl/Screenshot.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine::test {
namespace {

using gl::Picture;

Vec3 pixel(const Picture& img, int x, int y) {
    const auto* p = img.at(x, y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Share of the pixels in rows [y0, y1) nearer to `near` than to `far`.
float shareNearer(const Picture& img, int y0, int y1, const Vec3& nearColor, const Vec3& farColor) {
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width; ++x, ++total)
            if (distance(pixel(img, x, y), nearColor) < distance(pixel(img, x, y), farColor))
                ++hits;
    return total ? float(hits) / float(total) : 0.0f;
}

void save(const Picture& img, const std::string& name) {
    std::string error;
    EXPECT_TRUE(gl::writePng(img, screenshotPath(name), error)) << error;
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
    const Picture img = window->render(*scene.engine, 3);
    save(img, "water_scene");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_GT(shareNearer(img, img.height / 2, img.height, Vec3(kWaterColor), Vec3(kSkyColor)),
              0.8f);
    // The top rows are sky.
    EXPECT_GT(shareNearer(img, 0, 40, Vec3(kSkyColor), Vec3(kWaterColor)), 0.9f);
}

// A stage's water builds in only the patterns it shows, and the program follows the stage's
// values from frame to frame: whitecaps (in a foam colour no water has) show while the stage
// asks for them and go when it stops.
TEST_F(Drawing, WaterShowsThePatternsTheStageAsksForAndNoOthers) {
    scene.box->setActive(false);  // orange
    auto& globals = *scene.engine->findModule<ShaderGlobals>();
    globals.setVector(globals.propertyId("_WaterColor"), Vec4(1.0f));
    globals.setVector(globals.propertyId("_WaterDeep"), Vec4(0.7f, 0.7f, 0.7f, 1.0f));
    globals.setVector(globals.propertyId("_FoamColor"), Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    const int pattern = globals.propertyId("_WaterPattern");
    // Foam-red pixels of the lower half: blue water is never redder than it is green.
    const auto redder = [&](const Vec4& p) {
        globals.setVector(pattern, p);
        const Picture img = window->render(*scene.engine);
        int n = 0;
        for (int y = img.height / 2; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.at(x, y)[0] > img.at(x, y)[1] ? 1 : 0;
        return n;
    };
    EXPECT_EQ(redder(Vec4(1.0f, 1.0f, 0.0f, 1.0f)), 0);
    const int caps = redder(Vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_GT(caps, 500);
    EXPECT_EQ(redder(Vec4(1.0f, 0.0f, 0.0f, 1.0f)), 0);
    EXPECT_GT(redder(Vec4(0.0f, 0.0f, 1.0f, 1.0f)), 500);
    EXPECT_FALSE(scene.engine->log().contains("keeps the parts"));
}

// Pixels of `img` (window pixels) that are near `color`, counted inside and outside `r`
// (reference pixels, scaled to the window).
std::pair<int, int> countNear(const Picture& img, const Rect& r, const Vec3& color,
                              float tolerance) {
    const float k = float(img.width) / kReferenceWidth;
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (distance(pixel(img, x, y), color) > tolerance) continue;
            const bool in =
                x >= r.x * k && x < (r.x + r.w) * k && y >= r.y * k && y < (r.y + r.h) * k;
            ++(in ? inside : outside);
        }
    return {inside, outside};
}

// The first row from the top, in column x, whose colour is nearer the water than the sky
// (starting below the title panel).
int horizonRow(const Picture& img, int x) {
    for (int y = 240; y < img.height; ++y)
        if (distance(pixel(img, x, y), Vec3(kWaterColor)) <
            distance(pixel(img, x, y), Vec3(kSkyColor)))
            return y;
    return img.height;
}

TEST_F(Drawing, GlesContextDrawsTheSamePicture) {
    desktop::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.gles = true;
    std::string error;
    auto gles = desktop::GlWindow::open(o, error);
    if (!gles) GTEST_SKIP() << "no GLES context here: " << error;
    EXPECT_TRUE(gles->isGles());
    gl::FrameRenderer renderer(sourceShaders(), gles->shaderVersion());
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    scene.engine->frame(1.0f / 60.0f);
    renderer.draw(*scene.engine, 540, 960);
    const Picture img = renderer.capture(540, 960);
    save(img, "gles");
    EXPECT_GT(shareNearer(img, img.height / 2, img.height, Vec3(kWaterColor), Vec3(kSkyColor)),
              0.8f);
}

TEST_F(Drawing, TextIsDrawnInsideItsRect) {
    // The panel moves between cases; the title's letters must move with it. Their colour is one
    // that nothing else in the scene has.
    const Vec3 ink(0.9f, 0.15f, 0.35f);
    scene.title->getComponent<Text>()->color = Vec4(ink, 1.0f);
    const Vec2 places[] = {{0.0f, 260.0f}, {0.0f, 1500.0f}};
    for (const Vec2& at : places) {
        scene.panel->getComponent<RectTransform>()->anchoredPosition = at;
        const Picture img = window->render(*scene.engine);
        const Rect r = scene.title->getComponent<RectTransform>()->screenRect();
        const auto [inside, outside] = countNear(img, r, ink, 0.25f);
        EXPECT_GT(inside, 2000) << "at y " << at.y;  // "SWELL" at 65 px covers far more
        EXPECT_EQ(outside, 0) << "at y " << at.y;
        if (at.y > 1000.0f) save(img, "text_low");
    }
}

// An outlined text at rest draws its ring as one glyph under each letter, made once; a fading
// one draws the letters moved round the ring's circle. Both look the same.
TEST_F(Drawing, AnOutlinedTextsRingLooksTheSameDrawnEitherWay) {
    Text& text = *scene.title->getComponent<Text>();
    text.outline = 6.0f;
    const Vec3 dark(text.outlineColor);
    const auto shoot = [&](float alpha) {
        text.color = Vec4(1.0f, 1.0f, 1.0f, alpha);
        return window->render(*scene.engine);
    };
    const Picture oneRing = shoot(1.0f);
    const Picture copies = shoot(0.998f);  // a hair short of opaque: drawn as the copies
    save(oneRing, "text_ring");
    const Rect r = scene.title->getComponent<RectTransform>()->screenRect();
    const int ring = countNear(oneRing, r, dark, 0.2f).first;
    EXPECT_GT(ring, 1500);
    EXPECT_NEAR(ring, countNear(copies, r, dark, 0.2f).first, ring / 20);
    // On the white panel the same but for the ring's soft edges, where the glyph filtered once
    // and the copies filtered each on their own part a few shades apart.
    const float k = float(oneRing.width) / kReferenceWidth;
    int apart = 0;
    float most = 0.0f;
    for (int y = int(r.y * k); y < int((r.y + r.h) * k); ++y)
        for (int x = int(r.x * k); x < int((r.x + r.w) * k); ++x) {
            const float d = distance(pixel(oneRing, x, y), pixel(copies, x, y));
            if (d > 0.2f) ++apart;
            most = std::max(most, d);
        }
    EXPECT_LE(apart, ring / 10);
    EXPECT_LT(most, 0.5f);
}

TEST_F(Drawing, CurvatureBendsTheHorizonDown) {
    scene.setCurvature(0.0f, scene.camera->position(), 0.0f);
    const Picture flat = window->render(*scene.engine);
    scene.setCurvature(0.002f, scene.camera->position(), 10.0f);
    const Picture curved = window->render(*scene.engine);
    save(flat, "curvature_flat");
    save(curved, "curvature_curved");
    const int x = flat.width / 2 - 150;  // beside the box
    EXPECT_GT(horizonRow(curved, x), horizonRow(flat, x) + 20);
    // Near the camera, inside the flat stretch, nothing moves.
    EXPECT_LT(distance(pixel(flat, x, flat.height - 5), pixel(curved, x, curved.height - 5)),
              0.05f);
}

TEST_F(Drawing, MirroredBoxKeepsItsFrontFaces) {
    // A negative scale turns the winding around. Were the wrong faces skipped, the box would be
    // drawn by its far side only, and a bar through its middle would show across it.
    GameObject& bar = scene.engine->createObject("Bar");
    auto& r = bar.addComponent<MeshRenderer>();
    r.mesh = makeBuiltinMesh("builtin/cube");
    const Vec3 green(0.1f, 0.8f, 0.2f);
    r.sharedMaterials = {scene.material("unlit", Vec4(green, 1.0f))};
    bar.setPosition(scene.box->position());
    bar.setLocalScale({4.0f, 0.3f, 0.3f});
    const int plain = countNear(window->render(*scene.engine), kScreenRect, green, 0.1f).first;
    scene.box->setLocalScale({-1.6f, 1.6f, 1.6f});
    const Picture img = window->render(*scene.engine);
    save(img, "mirrored_box");
    const int mirrored = countNear(img, kScreenRect, green, 0.1f).first;
    EXPECT_GT(plain, 500);
    EXPECT_NEAR(mirrored, plain, plain / 10);
}

TEST_F(Drawing, PressedButtonIsDarker) {
    GameObject& b = scene.engine->createObject("Start");
    auto& rt = b.addComponent<RectTransform>();
    rt.anchoredPosition = {0.0f, 500.0f};
    rt.sizeDelta = {500.0f, 160.0f};
    auto& img = b.addComponent<Image>();
    img.color = {0.2f, 0.75f, 0.35f, 1.0f};
    img.cornerRadius = 80.0f;
    auto& button = b.addComponent<Button>();
    const Vec2 c = rt.screenRect().center();
    const int px = int(c.x * 0.5f), py = int(c.y * 0.5f);

    const Vec3 up = pixel(window->render(*scene.engine), px, py);
    scene.engine->findModule<UiSystem>()->pointerDown(0, c);
    const Picture pressedImg = window->render(*scene.engine);
    ASSERT_TRUE(button.isPressed());
    const Vec3 down = pixel(pressedImg, px, py);
    EXPECT_LT(glm::length(down), glm::length(up) * 0.9f);
    EXPECT_LT(distance(up, Vec3(img.color)), 0.05f);
}

TEST_F(Drawing, FocusedFieldBlinksItsCaret) {
    GameObject& f = scene.engine->createObject("NameField");
    auto& rt = f.addComponent<RectTransform>();
    rt.anchoredPosition = {0.0f, 400.0f};
    rt.sizeDelta = {700.0f, 140.0f};
    f.addComponent<Image>().cornerRadius = 70.0f;
    auto& field = f.addComponent<InputField>();
    GameObject& label = scene.engine->createObject("Text", &f);
    auto& lrt = label.addComponent<RectTransform>();
    lrt.anchorMin = {0.0f, 0.0f};
    lrt.anchorMax = {1.0f, 1.0f};
    lrt.sizeDelta = {0.0f, 0.0f};
    auto& text = label.addComponent<Text>();
    const Vec3 ink(0.9f, 0.1f, 0.5f);
    text.color = Vec4(ink, 1.0f);
    text.fontSize = 60.0f;
    field.textComponent = text.ref<Text>();
    field.placeholder = "Your name";
    field.focus();
    const Rect r = rt.screenRect();
    // Game time 0.25 s: caret on; 0.75 s: off. Nothing else is drawn in its colour.
    const Picture on = window->render(*scene.engine, 15);
    const Picture off = window->render(*scene.engine, 30);
    save(on, "caret_on");
    EXPECT_GT(countNear(on, r, ink, 0.2f).first, 10);  // a bar two pixels wide here
    EXPECT_EQ(countNear(off, r, ink, 0.2f).first, 0);
}

TEST_F(Drawing, WindowOfAnotherShapeIsLetterboxed) {
    TestWindow wide(800, 600);
    ASSERT_TRUE(wide.ok()) << wide.error;
    const Picture img = wide.render(*scene.engine);
    save(img, "letterbox_800x600");
    // 600 rows high: the picture is 338 wide, centred, bars on both sides.
    const Vec3 bar = pixel(img, 5, 300);
    EXPECT_LT(glm::length(bar), 0.25f);
    EXPECT_LT(distance(pixel(img, 400, 590), Vec3(kWaterColor)),
              distance(pixel(img, 400, 590), bar));
    EXPECT_LT(distance(pixel(img, 794, 300), bar), 0.01f);
}

// The world drawn at a fraction of the window and scaled up; the interface stays at the
// window's resolution. Inside the panel (opaque, so nothing of the world shows through) every
// pixel, the title's letter edges included, must be what the full-scale frame has, in a window
// that fits the screen's shape and in a letterboxed one; the world itself must have changed.
TEST_F(Drawing, TheInterfaceIsTheSameAtEveryWorldScale) {
    // With samples the full-scale world goes through the target too; without, into the window.
    for (const auto& [w, h, samples] : {std::tuple{540, 960, 4}, std::tuple{700, 960, 4},
                                        std::tuple{540, 960, 0}, std::tuple{700, 960, 0}}) {
        TestWindow win(w, h);
        ASSERT_TRUE(win.ok()) << win.error;
        win.renderer = std::make_unique<gl::FrameRenderer>(sourceShaders(),
                                                           win.window->shaderVersion(), samples);
        ASSERT_TRUE(win.renderer->ok()) << win.renderer->error();
        const gl::PixelRect box = gl::letterbox(win.width, win.height);
        const Rect r = scene.panel->getComponent<RectTransform>()->screenRect();
        const float k = float(box.w) / kReferenceWidth;
        const float inset = 60.0f;  // the rounded corners and the soft shadow blend with the world
        const int x0 = box.x + int(std::ceil((r.x + inset) * k));
        const int x1 = box.x + int((r.x + r.w - inset) * k);
        const int y0 = box.y + int(std::ceil((r.y + inset) * k));
        const int y1 = box.y + int((r.y + r.h - inset) * k);
        win.renderer->setRenderScale(1.0f);
        const Picture full = win.render(*scene.engine);
        for (const float scale : {0.5f, 0.75f}) {
            win.renderer->setRenderScale(scale);
            const Picture scaled = win.render(*scene.engine, 0);
            save(scaled,
                 "world_scale_" + std::to_string(w) + "_" + std::to_string(int(scale * 100)));
            ASSERT_EQ(scaled.width, full.width);
            int differing = 0, letters = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    differing += std::memcmp(full.at(x, y), scaled.at(x, y), 4) != 0;
                    letters += full.at(x, y)[0] < 128;  // the dark title on the white panel
                }
            EXPECT_GT(letters, 1000) << "the panel's rectangle missed the title";
            EXPECT_EQ(differing, 0)
                << w << "x" << h << " at scale " << scale << ", " << samples << " samples";
            int worldDiffers = 0;
            for (int y = 0; y < y0 - 4; ++y)
                for (int x = box.x; x < box.x + box.w; ++x)
                    worldDiffers += std::memcmp(full.at(x, y), scaled.at(x, y), 4) != 0;
            EXPECT_GT(worldDiffers, 100) << "the world was not drawn at scale " << scale;
            // The bars are the bars.
            if (box.x > 0) {
                EXPECT_EQ(std::memcmp(full.at(0, 0), scaled.at(0, 0), 4), 0);
            }
        }
    }
}

// At full scale the world goes straight into the window, at a smaller one through the target: a
// full-scale frame after scaled ones must be the very picture the first full-scale frame was,
// in a window of the screen's shape and in a letterboxed one (nothing of the target's way, its
// framebuffer, viewport or state, may stay behind).
TEST_F(Drawing, FullScaleAfterAScaledFrameIsTheFirstPictureAgain) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{700, 960}}) {
        TestWindow win(w, h);
        ASSERT_TRUE(win.ok()) << win.error;
        // Without samples, as the game draws on a software rasteriser: the way into the window.
        win.renderer =
            std::make_unique<gl::FrameRenderer>(sourceShaders(), win.window->shaderVersion(), 0);
        ASSERT_TRUE(win.renderer->ok()) << win.renderer->error();
        win.renderer->setRenderScale(1.0f);
        const Picture before = win.render(*scene.engine);
        win.renderer->setRenderScale(0.5f);
        const Picture scaled = win.render(*scene.engine, 0);
        win.renderer->setRenderScale(1.0f);
        const Picture after = win.render(*scene.engine, 0);
        ASSERT_EQ(before.rgba.size(), after.rgba.size());
        EXPECT_NE(before.rgba, scaled.rgba) << "the scaled frame drew the same picture";
        EXPECT_EQ(before.rgba, after.rgba) << w << "x" << h;
    }
}

// A full-screen image that is clear but for a few texels is drawn as the parts that have ink; every
// inked texel, and the blur a magnified sample spreads from it into the next texels, must still
// show, including where that blur reaches into a cell with no ink of its own.
TEST_F(Drawing, AMostlyClearImageKeepsAllItsInk) {
    constexpr int kW = 32, kH = 48;  // 4 x 6 cells of 8 texels, magnified about 17 times
    const std::pair<int, int> inked[] = {{7, 0}, {8, 21}, {31, 47}, {0, 47}, {15, 16}};
    auto texture = std::make_shared<Texture>();
    texture->width = kW;
    texture->height = kH;
    texture->rgba.assign(std::size_t(kW * kH * 4), 0);
    for (const auto& [x, y] : inked) {
        std::uint8_t* t = &texture->rgba[std::size_t((y * kW + x) * 4)];
        t[0] = 255, t[3] = 255;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    scene.water->setActive(false);  // its glints move between the two pictures
    const Picture before = window->render(*scene.engine);
    GameObject& o = scene.engine->createObject("Overlay");
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = {0.0f, 0.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.sizeDelta = {0.0f, 0.0f};
    o.addComponent<Image>().sprite = sprite;
    const Picture after = window->render(*scene.engine);
    save(after, "mostly_clear_image");
    const float sx = float(after.width) / kW, sy = float(after.height) / kH;
    const auto changed = [&](float tx, float ty) {
        const int x = int(tx * sx), y = int(ty * sy);
        return distance(pixel(before, x, y), pixel(after, x, y)) > 0.02f;
    };
    // The texel's centre, and a quarter texel into each neighbour (a sample there still takes a
    // quarter of the ink).
    const std::pair<float, float> around[] = {
        {0.5f, 0.5f}, {1.25f, 0.5f}, {-0.25f, 0.5f}, {0.5f, 1.25f}, {0.5f, -0.25f}};
    for (const auto& [x, y] : inked)
        for (const auto& [dx, dy] : around) {
            const float tx = float(x) + dx, ty = float(y) + dy;
            if (tx < 0.0f || ty < 0.0f || tx >= kW || ty >= kH) continue;
            EXPECT_TRUE(changed(tx, ty)) << "texel " << x << "," << y << " at " << tx << "," << ty;
        }
    // Nothing shows beyond the blur of the ink.
    int stray = 0;
    for (int py = 0; py < after.height; ++py)
        for (int px = 0; px < after.width; ++px) {
            const float tx = (float(px) + 0.5f) / sx, ty = (float(py) + 0.5f) / sy;
            bool near = false;
            for (const auto& [x, y] : inked)
                near = near || (std::abs(tx - float(x) - 0.5f) < 1.0f &&
                                std::abs(ty - float(y) - 0.5f) < 1.0f);
            if (!near && distance(pixel(before, px, py), pixel(after, px, py)) > 0.0f) ++stray;
        }
    EXPECT_EQ(stray, 0);
}

int changedPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (distance(pixel(a, x, y), pixel(b, x, y)) > 0.1f) ++n;
    return n;
}

TEST_F(Drawing, EveryKindOfWorldItemShows) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
    };
    const Case cases[] = {
        {"sprite",
         [](GameObject& o) {
             auto& s = o.addComponent<SpriteRenderer>();
             s.color = {1.0f, 0.2f, 0.2f, 1.0f};
             s.size = {1.5f, 1.0f};
         }},
        {"flag",
         [](GameObject& o) {
             Resources assets(o.engine(), SWELL_SOURCE_ASSETS);
             auto& s = o.addComponent<SpriteRenderer>();
             s.sprite = assets.load<Sprite>("flag/3");
             ASSERT_TRUE(s.sprite);
             s.size = {1.5f, 1.0f};
         }},
        {"label",
         [](GameObject& o) {
             auto& t = o.addComponent<TextLabel>();
             t.text = "Guest";
             t.fontSize = 0.8f;
         }},
        {"particles",
         [](GameObject& o) {
             auto& p = o.addComponent<ParticleEffect>();
             p.rate = 80.0f;
             p.size = 0.5f;
         }},
        {"glass box",
         [this](GameObject& o) {
             auto& r = o.addComponent<MeshRenderer>();
             r.mesh = makeBuiltinMesh("builtin/cube");
             auto m = scene.material("unlit", {1.0f, 1.0f, 1.0f, 0.5f});
             m->transparent = true;
             r.sharedMaterials = {m};
         }},
    };
    const Picture before = window->render(*scene.engine);
    for (const Case& c : cases) {
        GameObject& o = scene.engine->createObject(c.name);
        o.setPosition({-2.5f, 2.5f, 4.0f});
        c.add(o);
        const Picture after = window->render(*scene.engine, 20);
        save(after, std::string("item_") + c.name);
        EXPECT_GT(changedPixels(before, after), 300) << c.name;
        scene.engine->destroyImmediate(o);
        scene.engine->frame(1.0f / 60.0f);
    }
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(Drawing, EachPartOfAMeshTakesItsOwnMaterialSlot) {
    // The box's mesh cut in two halves of its triangles: slot 0 red, slot 1 yellow; a third
    // slot with no part to draw changes nothing.
    auto cut = std::make_shared<Mesh>(*makeBuiltinMesh("builtin/cube"));
    const auto half = static_cast<std::uint32_t>(cut->indices.size() / 6 * 3);
    cut->subMeshes = {{0, half}, {half, static_cast<std::uint32_t>(cut->indices.size()) - half}};
    auto& r = *scene.box->getComponent<MeshRenderer>();
    r.mesh = cut;
    const Vec3 red(0.9f, 0.1f, 0.1f), yellow(0.95f, 0.85f, 0.1f), blue(0.1f, 0.2f, 0.9f);
    r.sharedMaterials = {scene.material("unlit", Vec4(red, 1.0f)),
                         scene.material("unlit", Vec4(yellow, 1.0f)),
                         scene.material("unlit", Vec4(blue, 1.0f))};
    scene.box->setLocalEulerAngles({30.0f, 40.0f, 0.0f});  // show faces of both halves
    const Picture img = window->render(*scene.engine);
    save(img, "mesh_parts");
    EXPECT_GT(countNear(img, kScreenRect, red, 0.15f).first, 200);
    EXPECT_GT(countNear(img, kScreenRect, yellow, 0.15f).first, 200);
    EXPECT_EQ(countNear(img, kScreenRect, blue, 0.1f).first, 0);
    // With one slot only the first part is drawn.
    r.sharedMaterials.resize(1);
    const Picture one = window->render(*scene.engine);
    EXPECT_GT(countNear(one, kScreenRect, red, 0.15f).first, 200);
    EXPECT_EQ(countNear(one, kScreenRect, yellow, 0.1f).first, 0);
}

// Round shapes small on the screen go out with fewer triangles and look the same: the same
// scene drawn with copies of the shapes under other names (which are always drawn as they are)
// differs in a few pixels of the small ones' outlines only, and not at all where they are
// large. A copy with its triangles changed is drawn as it is, even under the shape's name.
TEST_F(Drawing, SmallRoundShapesAreDrawnWithFewerTrianglesAndLookTheSame) {
    scene.box->setActive(false);
    scene.water->setActive(false);  // its waves move on between pictures; the sky stays
    const char* names[] = {"builtin/sphere", "builtin/capsule", "builtin/cylinder"};
    std::vector<MeshRenderer*> renderers;
    std::vector<std::shared_ptr<Mesh>> shapes;
    for (int i = 0; i < 3; ++i)
        for (float z : {6.0f, 100.0f, 220.0f}) {
            GameObject& o = scene.engine->createObject(names[i]);
            o.setPosition({(float(i) - 1.0f) * (z < 10.0f ? 2.2f : 6.0f), 1.2f, z});
            auto& r = o.addComponent<MeshRenderer>();
            r.mesh = makeBuiltinMesh(names[i]);
            r.sharedMaterials = {scene.material("lit", {0.9f, 0.3f, 0.2f, 1.0f})};
            renderers.push_back(&r);
            shapes.push_back(r.mesh);
        }
    const auto drawWith = [&](const std::function<std::shared_ptr<Mesh>(const Mesh&)>& copy,
                              long& triangles) {
        for (std::size_t k = 0; k < renderers.size(); ++k)
            renderers[k]->mesh = copy ? copy(*shapes[k]) : shapes[k];
        const Picture img = window->render(*scene.engine);
        triangles = window->renderer->worldTriangles();
        return img;
    };
    const auto renamed = [](const Mesh& m) {
        auto c = std::make_shared<Mesh>(m);
        c->setAssetName("a copy");
        return c;
    };
    long shapeTriangles = 0, copyTriangles = 0;
    const Picture shown = drawWith(nullptr, shapeTriangles);
    const Picture asIs = drawWith(renamed, copyTriangles);
    save(shown, "round_shapes");
    EXPECT_LT(shapeTriangles, copyTriangles * 3 / 4);
    // The near row stands below the horizon: identical there. Far off, the coarser facets
    // shade a little otherwise; only a few outline pixels change by more than a shade.
    int nearChanged = 0, farOutline = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const float d = distance(pixel(shown, x, y), pixel(asIs, x, y));
            if (y > shown.height * 3 / 8 && d > 0.0f) ++nearChanged;
            if (d > 0.1f) ++farOutline;
        }
    EXPECT_EQ(nearChanged, 0);
    EXPECT_LE(farOutline, 20);

    // Half the triangles of each, under the shape's own name, and under another.
    const auto cut = [](const Mesh& m) {
        auto c = std::make_shared<Mesh>(m);
        c->indices.resize(c->indices.size() / 6 * 3);
        return c;
    };
    const auto cutRenamed = [&](const Mesh& m) { return renamed(*cut(m)); };
    long cutTriangles = 0, cutCopyTriangles = 0;
    drawWith(cut, cutTriangles);
    drawWith(cutRenamed, cutCopyTriangles);
    EXPECT_EQ(cutTriangles, cutCopyTriangles);
}

// Looks are data: a program the assets describe, fed by a material's own values.
class ProgramData : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // ctest runs the tests of this fixture side by side: each has its own folder.
        folder = fs::path(SWELL_BINARY_DIR) / "test-data" /
                 ("ProgramData." +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(sourceShaders().folder(), folder, fs::copy_options::recursive);
        std::ofstream(folder / "paint.json")
            << R"({"vertex": "world.vert", "fragment": "paint.frag"})";
        std::ofstream(folder / "paint.frag") << "#include \"surface.glsl\"\n"
                                                "uniform vec4 uPaint;\n"
                                                "vec3 shade(Surface s) { return uPaint.rgb; }\n";
        window = std::make_unique<TestWindow>(540, 960, gl::ShaderLibrary(folder));
        if (!window->ok()) GTEST_SKIP() << "no GL context here: " << window->error;
        // Fog would tint the flat colour; the box is near, so it barely does.
        scene.camera->getComponent<Camera>()->farPlane = 100000.0f;
    }
    std::filesystem::path folder;
    std::unique_ptr<TestWindow> window;
    TestScene scene;
};

TEST_F(ProgramData, MaterialValuesReachTheProgramItNames) {
    auto paint = scene.material("paint", Vec4(1.0f));
    paint->vectors["uPaint"] = Vec4(0.1f, 0.9f, 0.2f, 1.0f);
    scene.box->getComponent<MeshRenderer>()->sharedMaterials = {paint};
    const Picture img = window->render(*scene.engine);
    EXPECT_GT(countNear(img, kScreenRect, Vec3(0.1f, 0.9f, 0.2f), 0.05f).first, 1000);
    EXPECT_FALSE(scene.engine->log().contains("draws as"));
}

TEST_F(ProgramData, MissingProgramDrawsAsTheDefaultAndSaysSoOnce) {
    const Vec3 orange(1.0f, 0.55f, 0.15f);
    scene.box->getComponent<MeshRenderer>()->sharedMaterials = {
        scene.material("nowhere", Vec4(orange, 1.0f))};
    window->render(*scene.engine);
    const Picture img = window->render(*scene.engine);
    // Lit like the default look: the box still shows in its colour's hue.
    EXPECT_GT(countNear(img, kScreenRect, orange, 0.35f).first, 1000);
    EXPECT_EQ(scene.engine->log().countOf("program \"nowhere\" draws as \"lit\""), 1);
    EXPECT_TRUE(scene.engine->log().contains("nowhere.json"));
}

// Every program the game ships builds on this context, with every set of its switches, so
// none silently falls back or keeps a stage's parts it should have dropped.
TEST_F(ProgramData, EveryShippedProgramBuildsWithEachSetOfItsSwitches) {
    auto& globals = *scene.engine->findModule<ShaderGlobals>();
    for (const std::string& name : sourceShaders().programNames()) {
        if (gl::isRendererProgram(name))
            continue;  // built by the renderer, or it would not be ok()
        scene.box->getComponent<MeshRenderer>()->sharedMaterials = {
            scene.material(name, Vec4(1.0f))};
        gl::ProgramSource src;
        std::string error;
        ASSERT_TRUE(sourceShaders().load(name, src, error)) << error;
        const unsigned sets = 1u << src.switches.size();
        for (unsigned on = 0; on < sets; ++on) {
            // Switches on the same global read their own components of it.
            for (std::size_t k = 0; k < src.switches.size(); ++k) {
                const int id = globals.propertyId(src.switches[k].global);
                Vec4 v = globals.getVector(id);
                v[src.switches[k].component] = (on >> k) & 1u ? 1.0f : 0.0f;
                globals.setVector(id, v);
            }
            window->render(*scene.engine);
        }
        EXPECT_FALSE(scene.engine->log().contains("\"" + name + "\" draws as")) << name;
        EXPECT_FALSE(scene.engine->log().contains("\"" + name + "\" keeps the parts")) << name;
    }
}

}  // namespace
}  // namespace engine::test

TEST(Antialiasing, IsOffOnASoftwareRasteriserAndOnWithAGpu) {
    const std::pair<const char*, int> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {"softpipe", 0},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", 0},
        {"Software Rasterizer", 0},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", 4},
        {"Mali-G78", 4},
        {"", 4},
    };
    for (const auto& [name, samples] : cases)
        EXPECT_EQ(engine::gl::FrameRenderer::defaultSamples(name), samples) << name;
}
