// One whole frame on screen: the world from the scene's camera, the interface on top, letterboxed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/FontCache.h"
#include "engine/desktop/GpuCache.h"
#include "engine/desktop/Letterbox.h"
#include "engine/desktop/ParticleSimulator.h"
#include "engine/desktop/RenderTarget.h"
#include "engine/desktop/SceneView.h"
#include "engine/desktop/UiDrawer.h"
#include "engine/desktop/WorldDrawer.h"

namespace engine {
class Engine;
}

namespace engine::desktop {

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
    // Needs a current GL context; `shaderVersion` from GlWindow::shaderVersion.
    FrameRenderer(const std::string& shaderVersion, int msaaSamples = 4);
    bool ok() const { return mError.empty(); }
    const std::string& error() const { return mError; }

    // Draws the loaded scenes into framebuffer 0 of `drawableW` x `drawableH` pixels.
    void draw(Engine& engine, int drawableW, int drawableH);
    // Reads framebuffer 0 (the whole window, bars included) as it stands.
    Picture capture(int drawableW, int drawableH) const;

    const ViewCamera& camera() const { return mView.camera; }
    const FontCache& fonts() const { return mFonts; }
    int liveParticles() const { return mParticles.liveCount(); }

private:
    std::string mError;
    int mSamples = 4;
    GpuCache mGpu;
    FontCache mFonts;
    WorldDrawer mWorld;
    UiDrawer mUi;
    ParticleSimulator mParticles;
    PoseAnimator mPoses;
    RenderTarget mTarget;
    SceneView mView;
};

}  // namespace engine::desktop
