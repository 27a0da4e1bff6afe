// Drawing as one of the engine's frame steps (step 9, before the frame's destroys take effect),
// the same in a window and in a browser: the renderer, the line that says what it draws with,
// and the sound listener moved to the camera it drew from.
//
//   DrawStage& stage = DrawStage::of(engine);
//   if (!stage.open(engine, {shaderFolder, "#version 330 core\n", -1})) return;  // GL current
//   stage.setSurface(&surface);   // what to draw into; nullptr: frames are not drawn
//   ...                           // Engine::frame draws in its drawing step
//   stage.close();                // before the GL context goes
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/EngineModule.h"

namespace engine {
class Engine;
}

namespace engine::gl {

class FrameRenderer;

struct DrawStageOptions {
    std::filesystem::path shaderFolder;  // empty: the shaders folder of the engine's assets
    std::string shaderHeader;            // the context's "#version" line and precisions
    int msaaSamples = -1;                // -1: chosen by the renderer's kind
};

// Where a front end has the stage draw.
class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    virtual void drawableSize(int& w, int& h) const = 0;  // in framebuffer pixels
    virtual void beforeDraw() {}                          // e.g. make the context current
    virtual void afterDraw(FrameRenderer&) {}             // e.g. screenshots, timing
};

class DrawStage : public EngineModule {
public:
    // The engine's stage, added on first use; it stays in the engine, empty, after close().
    static DrawStage& of(Engine& engine);
    ~DrawStage() override;

    // Builds the renderer in the GL context current now and logs "drawing with VERSION on
    // RENDERER, antialiasing Nx". False, with the reason in the engine's log, when it cannot.
    bool open(Engine& engine, const DrawStageOptions& options);
    // Lets the renderer go while its context is still current.
    void close();
    void setSurface(DrawSurface* surface) { mSurface = surface; }
    FrameRenderer* renderer() { return mRenderer.get(); }

    void onDraw(Engine& engine) override;

private:
    std::unique_ptr<FrameRenderer> mRenderer;
    DrawSurface* mSurface = nullptr;
};

}  // namespace engine::gl
