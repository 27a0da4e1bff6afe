// One whole frame on screen: the world from the scene's camera, the interface on top, letterboxed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/FontCache.h"
#include "engine/gl/GpuCache.h"
#include "engine/gl/Letterbox.h"
#include "engine/gl/ParticleSimulator.h"
#include "engine/gl/RenderScale.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneView.h"
#include "engine/gl/Shaders.h"
#include "engine/gl/UiDrawer.h"
#include "engine/gl/WorldDrawer.h"

namespace engine {
class Engine;
}

namespace engine::gl {

// Pixels read back from the GPU, top row first, RGBA.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

class FrameRenderer {
public:
    // Needs a current GL context. `shaderVersion` is the context's version line (and precision
    // defaults) put in front of every shader; the program sources come from `shaders`.
    FrameRenderer(const ShaderLibrary& shaders, const std::string& shaderVersion,
                  int msaaSamples = 4);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;
    // The shaders folder of the engine's assets.
    static std::filesystem::path shaderFolder(Engine& engine);
    // Antialiasing samples to use when none were asked for, by the GL_RENDERER string: none on
    // a software rasteriser, where 4x costs about a third of the frame; 4 on a GPU.
    static int defaultSamples(const std::string& glRenderer);
    bool ok() const { return mError.empty(); }
    const std::string& error() const { return mError; }

    // Draws the loaded scenes into framebuffer 0 of `drawableW` x `drawableH` pixels.
    void draw(Engine& engine, int drawableW, int drawableH);
    // The share of the letterbox's width and height the world is drawn at (kMinRenderScale to
    // kMaxRenderScale; clamped), then scaled up; the interface is always drawn at full size.
    void setRenderScale(float scale) { mRenderScale = clampRenderScale(scale); }
    float renderScale() const { return mRenderScale; }
    // Reads framebuffer 0 (the whole window, bars included) as it stands.
    Picture capture(int drawableW, int drawableH) const;
    // One pixel of framebuffer 0, RGBA, `y` counted from the top row.
    std::array<std::uint8_t, 4> pixel(int x, int y, int drawableH) const;
    // Returns once the GPU has carried out everything asked of it so far, so that a frame's
    // measured drawing time includes the GPU's part.
    void finish() const;

    const ViewCamera& camera() const { return mView.camera; }
    const FontCache& fonts() const { return mFonts; }
    int liveParticles() const { return mParticles.liveCount(); }
    // Draw calls of the last frame: the world's and the interface's.
    int worldDrawCalls() const { return mWorld.drawCalls(); }
    long worldTriangles() const { return mWorld.meshTriangles(); }
    // Books the parts of every frame drawn from now on to `clock`, waiting for the GPU after
    // each (see PassClock); null to stop.
    void setPassClock(PassClock* clock) {
        mClock = clock;
        mWorld.setPassClock(clock);
    }
    int interfaceDrawCalls() const { return mUi.drawCalls(); }

private:
    // Bits of depth of framebuffer 0, 0 when it has no depth buffer.
    static int windowDepthBits();
    // Waits until the GPU has drawn the last frame that went straight into the window.
    void waitForLastFrame();
    std::string mError;
    int mWindowDepthBits = 0;
    void* mLastFrame = nullptr;  // GLsync: the end of the last frame drawn into the window
    int mSamples = 4;
    ShaderLibrary mShaders;
    GpuCache mGpu;
    FontCache mFonts;
    WorldDrawer mWorld;
    UiDrawer mUi;
    ParticleSimulator mParticles;
    PoseAnimator mPoses;
    RenderTarget mTarget;
    SceneView mView;
    PassClock* mClock = nullptr;
    int mFramesDrawn = 0;
    float mRenderScale = kMaxRenderScale;
};

}  // namespace engine::gl
