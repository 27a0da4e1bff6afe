// Frame composition: gather, world pass, resolve into the letterboxed window, interface pass.
#include "engine/gl/FrameRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/gl/Gl.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/Resources.h"
#include "engine/ui/UiSystem.h"

namespace engine::gl {

namespace {
constexpr float kBars[3] = {0.06f, 0.08f, 0.11f};  // colour around a letterboxed picture
}

FrameRenderer::FrameRenderer(const ShaderLibrary& shaders, const std::string& shaderVersion,
                             int msaaSamples)
    : mSamples(msaaSamples), mShaders(shaders) {
    std::string error;
    if (!mWorld.init(mShaders, shaderVersion, error) || !mUi.init(mShaders, shaderVersion, error) ||
        !mTarget.init(mShaders, shaderVersion, error))
        mError = error;
    mWindowDepthBits = windowDepthBits();
}

int FrameRenderer::windowDepthBits() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint type = GL_NONE, bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    while (glGetError() != GL_NO_ERROR) {  // a context that cannot say has none for us
        bits = 0;
    }
    return type == GL_NONE ? 0 : bits;
}

std::filesystem::path FrameRenderer::shaderFolder(Engine& engine) {
    auto* resources = engine.findModule<Resources>();
    return resources ? resources->root() / "shaders" : std::filesystem::path("shaders");
}

int FrameRenderer::defaultSamples(const std::string& glRenderer) {
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (glRenderer.find(software) != std::string::npos) return 0;
    return 4;
}

void FrameRenderer::draw(Engine& engine, int drawableW, int drawableH) {
    const PixelRect box = letterbox(drawableW, drawableH);
    if (mClock) mClock->start();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW, drawableH);
    glDisable(GL_SCISSOR_TEST);
    // Only bars need the clear: the picture is copied over every pixel of its box, opaque.
    const bool bars = box.x > 0 || box.y > 0 || box.w < drawableW || box.h < drawableH;
    if (bars || !ok() || box.w <= 0) {
        glClearColor(kBars[0], kBars[1], kBars[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (mClock) mClock->mark("window clear");
    }
    if (!ok() || box.w <= 0) return;
    // The world goes into the renderer's target, at full size or smaller, and from there into
    // the window, scaled up when smaller; the interface is drawn on top in the window itself, at
    // the window's resolution, so that its pixels are the same whatever the world's scale (a
    // blend into the window rounds a step apart from one into the target now and then).
    // At full size without samples the target would only be copied texel for texel: the world
    // is drawn straight into the window then, when the window's depth buffer is as fine as the
    // target's. That saves the target's memory (a picture and a depth buffer the window's size)
    // and the copy; a software rasteriser also draws the window's frame as one batch instead of
    // finishing the world before it can copy it.
    const bool full = mRenderScale >= kMaxRenderScale;
    const bool direct = full && mSamples == 0 && mWindowDepthBits >= kTargetDepthBits;
    // GL counts rows from the bottom; the letterbox counts them from the top.
    const int windowY = drawableH - box.y - box.h;
    const int worldW = full ? box.w : std::max(1, int(std::lround(box.w * mRenderScale)));
    const int worldH = full ? box.h : std::max(1, int(std::lround(box.h * mRenderScale)));
    if (direct)
        mTarget.drop();
    else if (!mTarget.ensure(worldW, worldH, mSamples))
        return;

    // The interface is laid out on a screen as tall as the picture, in reference pixels.
    if (auto* ui = engine.findModule<UiSystem>()) ui->setScreenHeight(referenceHeight(box));
    gatherScene(engine, mPoses, engine.time().deltaTime, mView);
    if (mClock) mClock->mark("gather");
    // Nothing in a frame drawn into the window waits for the frame before it (a copy from the
    // target does), and a software rasteriser queues dozens of frames, each with all its binned
    // triangles in memory, when nothing else paces the loop: at most one frame stays in flight.
    waitForLastFrame();
    if (direct)
        glViewport(box.x, windowY, box.w, box.h);
    else
        mTarget.bindForDrawing();
    // The first frame goes out with only the programs it needs; the rest are built and warmed
    // before the second, off the way to the first picture and before any race can need them.
    if (++mFramesDrawn == 2) mWorld.warmUp(mGpu);
    // Depth only: the sky is drawn over every pixel the world leaves at the far plane.
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (mClock) mClock->mark("clear");
    const double time = engine.time().time;
    mWorld.draw(mView, engine.findModule<ShaderGlobals>(), time, float(box.w) / float(box.h), mGpu,
                mFonts, mParticles);
    for (const std::string& problem : mWorld.takeProblems()) engine.log().error(problem);
    if (direct)
        RenderTarget::leaveForInterface();
    else if (!mTarget.present(box.x, windowY, box.w, box.h, mError))
        return;
    if (mClock) mClock->mark("present");
    mUi.draw(engine, box.w, box.h, time, mGpu, mFonts);
    if (mClock) mClock->mark("interface");
    if (direct) mLastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    for (const std::string& problem : mGpu.takeProblems()) engine.log().error(problem);
    glDepthMask(GL_TRUE);
    mGpu.collect();
    // The gathered items point at components that may go before the next frame; only the
    // camera's values are kept.
    mView.clearItems();
}

Picture FrameRenderer::capture(int drawableW, int drawableH) const {
    Picture img;
    img.width = drawableW;
    img.height = drawableH;
    img.rgba.assign(std::size_t(drawableW) * std::size_t(drawableH) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawableW, drawableH, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // Bottom row first from GL; flip so row 0 is the top like every image file.
    const std::size_t row = std::size_t(drawableW) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int y = 0; y < drawableH / 2; ++y) {
        std::uint8_t* a = &img.rgba[std::size_t(y) * row];
        std::uint8_t* b = &img.rgba[std::size_t(drawableH - 1 - y) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return img;
}

std::array<std::uint8_t, 4> FrameRenderer::pixel(int x, int y, int drawableH) const {
    std::array<std::uint8_t, 4> rgba{};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, drawableH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void FrameRenderer::waitForLastFrame() {
    if (!mLastFrame) return;
    auto* fence = static_cast<GLsync>(mLastFrame);
    // Flushed, so that it is bound to arrive; the wait is in whole seconds, as long as any frame.
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) ==
           GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
    mLastFrame = nullptr;
}

FrameRenderer::~FrameRenderer() {
    if (mLastFrame) glDeleteSync(static_cast<GLsync>(mLastFrame));
}

void FrameRenderer::finish() const { glFinish(); }

}  // namespace engine::gl
