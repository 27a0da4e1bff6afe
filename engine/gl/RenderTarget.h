// The offscreen picture a frame is drawn into: multisampled, then resolved for the window.
#pragma once

#include <string>

#include "engine/gl/GlProgram.h"

namespace engine::gl {

class ShaderLibrary;

// The depth buffer's precision, which a window drawn into instead must match for the same picture.
inline constexpr int kTargetDepthBits = 24;

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Reads the program that copies the picture to the window; false with the reason. It is
    // built at the first copy: a renderer that draws straight into the window never needs it.
    bool init(const ShaderLibrary& library, const std::string& shaderVersion, std::string& error);
    // Makes (or keeps) buffers of w x h with up to `samples` samples; falls back to fewer samples
    // when the driver refuses. False when not even a plain target can be made.
    bool ensure(int w, int h, int samples);
    void bindForDrawing() const;  // binds the drawing framebuffer and sets the viewport
    // Lets go of the buffers (kept: the copy program), until the next ensure().
    void drop() { release(); }
    // Resolves the samples and copies the picture to framebuffer 0 into the w x h pixels at
    // (x, y) from its bottom left: texel for pixel at its own size, filtered when scaled up.
    // False with the reason when the copy program does not build.
    bool present(int x, int y, int w, int h, std::string& error);
    // The state present() leaves for the interface drawn after it: no depth test, blending,
    // culling or depth writes. For a frame drawn into the window without a copy.
    static void leaveForInterface();
    // The resolved picture's framebuffer, for reading pixels back.
    unsigned resolvedFramebuffer() const { return mResolveFbo ? mResolveFbo : mDrawFbo; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int samples() const { return mSamples; }

private:
    void release();
    bool build(int w, int h, int samples);
    // The picture the window receives is a texture: mColor without samples, else mResolveColor.
    unsigned mDrawFbo = 0, mColor = 0, mDepth = 0;
    unsigned mResolveFbo = 0, mResolveColor = 0;
    GlProgram mCopy;
    std::string mVersion, mCopyVertex, mCopyFragment;  // the copy program's sources
    unsigned mCopyVao = 0;
    int mWidth = 0, mHeight = 0, mSamples = 0, mAsked = -1;
    bool mFiltered = false;  // the picture texture's filter is linear
};

}  // namespace engine::gl
