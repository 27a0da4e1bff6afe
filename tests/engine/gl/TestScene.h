// A small scene built in code for the drawing tests: sky, sea, a box, a title panel.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/desktop/GlWindow.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/render/Material.h"

namespace engine::test {

inline const Vec4 kWaterColor{0.08f, 0.42f, 0.86f, 1.0f};
inline const Vec4 kSkyColor{0.45f, 0.75f, 0.95f, 1.0f};

// An engine with every module, holding a camera looking down the course, a light, a water
// plane, a box, and an interface panel with a title.
struct TestScene {
    std::unique_ptr<Engine> engine;
    GameObject* camera = nullptr;
    GameObject* water = nullptr;
    GameObject* box = nullptr;
    GameObject* panel = nullptr;
    GameObject* title = nullptr;

    TestScene();
    std::shared_ptr<Material> material(const std::string& shader, const Vec4& color) const;
    // Publishes the bending values the way the course's curver does.
    void setCurvature(float strength, const Vec3& origin, float flatThreshold) const;
};

// The shader programs of the game's assets.
gl::ShaderLibrary sourceShaders();

// A hidden window and a renderer, or a reason why there can be none.
struct TestWindow {
    std::unique_ptr<desktop::GlWindow> window;
    std::unique_ptr<gl::FrameRenderer> renderer;
    std::string error;
    int width = 540, height = 960;

    explicit TestWindow(int w = 540, int h = 960,
                        const gl::ShaderLibrary& shaders = sourceShaders());
    bool ok() const { return window && renderer && renderer->ok(); }
    // Steps `frames` frames of 1/60 s, draws the last one and reads it back.
    gl::Picture render(Engine& e, int frames = 1);
};

// Where the pictures made by the tests go, for a person to look at.
std::string screenshotPath(const std::string& name);

}  // namespace engine::test
