// The drawing tests' scene and window.
#include "TestScene.h"

#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/gl/Screenshot.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine::test {

namespace {

// Makes a root object whose renderer has one material, replacing any list it had. The object
// belongs to the engine, and callers keep only its address.
GameObject& meshObject(Engine& e, const std::string& name, const std::string& mesh,
                       std::shared_ptr<Material> m) {
    GameObject& o = e.createObject(name);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = makeBuiltinMesh(mesh);
    r.sharedMaterials = {std::move(m)};
    return o;
}

}  // namespace

TestScene::TestScene() {
    EngineOptions options;
    options.captureLog = true;
    engine = std::make_unique<Engine>(options);
    Engine& e = *engine;
    // The modules the front end reads; scenes are built here, so no loader is needed.
    e.addModule(std::make_unique<UiSystem>(e));
    e.addModule(std::make_unique<Tweens>());
    // bind() is called on the module that addModule hands back, so it runs once the engine already
    // holds the module.
    e.addModule(std::make_unique<AudioSystem>()).bind(e);
    // setCurvature() looks this module up and uses it without a null check, so it must be added
    // here.
    e.addModule(std::make_unique<ShaderGlobals>());

    camera = &e.createObject("Camera");
    camera->setPosition({0.0f, 4.0f, -12.0f});
    // Tilted 12 degrees down from height 4, the view's centre line meets y = 0 about 18.8 ahead,
    // at z = 6.8, close to the box at z = 6.
    camera->setEulerAngles({12.0f, 0.0f, 0.0f});
    auto& cam = camera->addComponent<Camera>();
    cam.background = kSkyColor;
    cam.farPlane = 600.0f;

    GameObject& sun = e.createObject("Sun");
    sun.setEulerAngles({50.0f, -30.0f, 0.0f});
    sun.addComponent<DirectionalLight>();

    water = &meshObject(e, "Water", "builtin/plane", material("water", kWaterColor));
    water->setPosition({0.0f, 0.0f, 240.0f});
    water->setLocalScale({30.0f, 1.0f, 50.0f});

    box = &meshObject(e, "Box", "builtin/cube", material("lit", {1.0f, 0.55f, 0.15f, 1.0f}));
    // The centre is at half the scale of 1.6, so a cube of side 1 stands on the water plane at y =
    // 0.
    box->setPosition({0.0f, 0.8f, 6.0f});
    box->setLocalScale({1.6f, 1.6f, 1.6f});
    box->setEulerAngles({0.0f, 35.0f, 0.0f});

    panel = &e.createObject("Panel");
    auto& rt = panel->addComponent<RectTransform>();
    // Both anchors are the same point, so sizeDelta is the panel's whole size, 860 by 240.
    rt.anchorMin = rt.anchorMax = {0.5f, 0.0f};
    rt.anchoredPosition = {0.0f, 260.0f};
    rt.sizeDelta = {860.0f, 240.0f};
    auto& img = panel->addComponent<Image>();
    img.color = {1.0f, 1.0f, 1.0f, 1.0f};
    img.cornerRadius = 48.0f;

    title = &e.createObject("Title", panel);
    auto& trt = title->addComponent<RectTransform>();
    // The anchors span the parent from corner to corner and sizeDelta adds nothing, so the title's
    // rectangle is the panel's.
    trt.anchorMin = {0.0f, 0.0f};
    trt.anchorMax = {1.0f, 1.0f};
    trt.sizeDelta = {0.0f, 0.0f};
    auto& text = title->addComponent<Text>();
    text.text = "SWELL";
    text.fontSize = 130.0f;
    text.bold = true;
    text.color = {0.07f, 0.22f, 0.5f, 1.0f};
}

// Each call makes a new material, so a test can change one object's without touching another's.
std::shared_ptr<Material> TestScene::material(const std::string& shader, const Vec4& color) const {
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->color = color;
    return m;
}

// Can be const because it changes the engine's globals and not the pointer held here. The origin
// is passed as a four-part vector with w = 0.
void TestScene::setCurvature(float strength, const Vec3& origin, float flatThreshold) const {
    ShaderGlobals& g = *engine->findModule<ShaderGlobals>();
    g.setFloat(g.propertyId("_CurvatureStrength"), strength);
    g.setVector(g.propertyId("_Origin"), Vec4(origin, 0.0f));
    g.setFloat(g.propertyId("_FlatThreshold"), flatThreshold);
}

gl::ShaderLibrary sourceShaders() {
    return gl::ShaderLibrary(std::filesystem::path(SWELL_SOURCE_ASSETS) / "shaders");
}

// On failure the reason is left in error and ok() is false; nothing is thrown here. Callers check
// ok() before render(), which uses the renderer unchecked.
TestWindow::TestWindow(int w, int h, const gl::ShaderLibrary& shaders) : width(w), height(h) {
    desktop::WindowOptions o;
    o.width = w;
    o.height = h;
    o.hidden = true;
    o.vsync = false;
    window = desktop::GlWindow::open(o, error);
    if (!window) return;
    // Built after the window, whose GL context and shader version it needs. It is also declared
    // after the window, so it is destroyed first, while the context still exists.
    renderer = std::make_unique<gl::FrameRenderer>(shaders, window->shaderVersion());
    if (!renderer->ok()) error = renderer->error();
    // The drawable's size in pixels can differ from the size asked for, and render() must draw and
    // read back at the real one.
    window->drawableSize(width, height);
}

// Frames before the last are stepped but not drawn. With frames = 0 the scene is drawn as it
// stands.
gl::Picture TestWindow::render(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.frame(1.0f / 60.0f);
    renderer->draw(e, width, height);
    return renderer->capture(width, height);
}

// Takes the name without its extension, and makes the folder if it is not there yet.
std::string screenshotPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(SWELL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

}  // namespace engine::test
