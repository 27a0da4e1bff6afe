// Frame time of the desktop renderer: a course-sized scene drawn at 540 x 960 in a hidden window.
//
// Run with a fixed software rasteriser thread count for repeatable numbers, for example
//   LP_NUM_THREADS=4 SDL_VIDEODRIVER=offscreen ./frame_time
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>

#include "HiddenWindow.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/desktop/GlWindow.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace {

using namespace engine;

// Hands back a shared pointer so that one material can serve many meshes: courseScene makes three
// and spreads them over 330 renderers.
std::shared_ptr<Material> material(const char* shader, const Vec4& color) {
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->color = color;
    return m;
}

void addMesh(Engine& e, const char* name, const char* mesh, std::shared_ptr<Material> m,
             const Vec3& at, const Vec3& scale) {
    GameObject& o = e.createObject(name);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = makeBuiltinMesh(mesh);
    // The parameter arrived by value, so moving it gives up only this call's own reference; the
    // caller's pointer stays valid for the next piece.
    r.sharedMaterials = {std::move(m)};
    o.setPosition(at);
    o.setLocalScale(scale);
}

// Water tiles, a few hundred course pieces, four racers' worth of trails, and a HUD.
std::unique_ptr<Engine> courseScene() {
    // The engine sits on the heap because modules are handed a reference to it: returning the
    // unique_ptr moves the pointer, while the engine keeps its address.
    auto e = std::make_unique<Engine>();
    e->addModule(std::make_unique<UiSystem>(*e));
    e->addModule(std::make_unique<Tweens>());
    e->addModule(std::make_unique<AudioSystem>()).bind(*e);
    auto& globals = e->addModule(std::make_unique<ShaderGlobals>());
    globals.setFloat(globals.propertyId("_CurvatureStrength"), 0.002f);
    globals.setFloat(globals.propertyId("_FlatThreshold"), 10.0f);

    GameObject& cam = e->createObject("Camera");
    cam.setPosition({0.0f, 6.0f, -10.0f});
    cam.setEulerAngles({15.0f, 0.0f, 0.0f});
    cam.addComponent<Camera>();
    e->createObject("Sun").addComponent<DirectionalLight>();

    const auto water = material("water", {0.08f, 0.52f, 0.86f, 1.0f});
    // Tiles stand 20 units apart along z, from 0 to 580.
    for (int i = 0; i < 30; ++i)
        addMesh(*e, "Water", "builtin/plane", water, {0.0f, 0.0f, i * 20.0f}, {3.0f, 1.0f, 2.0f});
    const auto gold = material("gold", {1.0f, 0.8f, 0.2f, 1.0f});
    const auto rock = material("lit", {0.5f, 0.5f, 0.55f, 1.0f});
    for (int i = 0; i < 300; ++i) {
        // Spreads the pieces sideways without a random source, so each run draws the same course.
        // The remainder is 0 to 18, hence x is -9 to 9: i = 0 gives -9, i = 1 gives 9, i = 2 gives
        // 8, and the pattern repeats after 19 pieces.
        const float x = float((i * 37) % 19) - 9.0f;
        // Each third piece, starting with the first, is a rock cube and the others are gold
        // spheres: 100 and 200.
        addMesh(*e, "Piece", i % 3 ? "builtin/sphere" : "builtin/cube", i % 3 ? gold : rock,
                {x, 0.6f, 8.0f + i * 2.0f}, Vec3(0.8f));
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& trail = e->createObject("Trail");
        trail.setPosition({-4.5f + i * 3.0f, 0.2f, 3.0f});
        trail.addComponent<ParticleEffect>().rate = 40.0f;
        trail.addComponent<TextLabel>().text = "Racer";
    }
    GameObject& bar = e->createObject("Progress");
    auto& rt = bar.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.0f};
    rt.anchoredPosition = {0.0f, 120.0f};
    rt.sizeDelta = {800.0f, 60.0f};
    auto& img = bar.addComponent<Image>();
    img.cornerRadius = 30.0f;
    img.filled = true;
    img.fillAmount = 0.6f;
    GameObject& label = e->createObject("Rank", &bar);
    label.addComponent<RectTransform>().anchoredPosition = {0.0f, 120.0f};
    label.addComponent<Text>().text = "2nd";
    return e;
}

void BM_DrawCourseFrame(benchmark::State& state) {
    // Declared first so that it is destroyed last: the renderer goes while its window still
    // exists. Without a window the function returns before any renderer is built.
    auto window = bench::openHiddenWindow(state);
    if (!window) return;
    const gl::ShaderLibrary shaders(std::filesystem::path(SWELL_SOURCE_ASSETS) / "shaders");
    gl::FrameRenderer renderer(shaders, window->shaderVersion(), int(state.range(0)));
    auto e = courseScene();
    int w = 0, h = 0;
    window->drawableSize(w, h);
    for (auto _ : state) {
        // This call is inside the timed loop, so the figure includes updating the scene as well as
        // drawing it. The fixed step makes the scene's progress depend on the iteration count, not
        // on the speed of the machine.
        e->frame(1.0f / 60.0f);
        renderer.draw(*e, w, h);
        glFinish();  // count the rasteriser's work, not only the submission
    }
    state.counters["objects"] = double(e->objectCount());
}
// The argument is the antialiasing sample count.
BENCHMARK(BM_DrawCourseFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
