// Framebuffer objects for drawing with antialiasing on both desktop GL and GLES.
#include "engine/gl/RenderTarget.h"

#include <algorithm>
#include <utility>

#include "engine/gl/Gl.h"
#include "engine/gl/Shaders.h"

namespace engine::gl {

namespace {

// Gives back a texture with undefined contents and leaves nothing bound to GL_TEXTURE_2D on the
// active unit. Both build() branches use it, so mColor and mResolveColor start with the same
// nearest filter.
unsigned pictureTexture(int w, int h) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One level and no filtering, so the texture is complete for texelFetch.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

}  // namespace

// Deletes GL names, so the context they were made in must still be current.
RenderTarget::~RenderTarget() {
    release();
    if (mCopyVao) glDeleteVertexArrays(1, &mCopyVao);
}

bool RenderTarget::init(const ShaderLibrary& library, const std::string& version,
                        std::string& error) {
    ProgramSource src;
    if (!library.load(kPresentProgram, src, error)) return false;
    mVersion = version;
    mCopyVertex = std::move(src.vertex);
    mCopyFragment = std::move(src.fragment);
    return true;
}

// Copes with a half-built target, since each name is tested before it is deleted. mSamples must
// still hold the value mColor was made with, so it is zeroed only after the deletes.
void RenderTarget::release() {
    if (mDrawFbo) glDeleteFramebuffers(1, &mDrawFbo);
    if (mResolveFbo) glDeleteFramebuffers(1, &mResolveFbo);
    if (mColor) {
        if (mSamples > 0)
            glDeleteRenderbuffers(1, &mColor);
        else
            glDeleteTextures(1, &mColor);
    }
    if (mDepth) glDeleteRenderbuffers(1, &mDepth);
    if (mResolveColor) glDeleteTextures(1, &mResolveColor);
    mDrawFbo = mResolveFbo = mColor = mDepth = mResolveColor = 0;
    mWidth = mHeight = mSamples = 0;
    // A new picture texture starts out nearest, and present() trusts this flag instead of asking
    // GL.
    mFiltered = false;
}

bool RenderTarget::build(int w, int h, int samples) {
    release();
    while (glGetError() != GL_NO_ERROR) {  // only this build's errors count below
    }
    // Recorded first: release() tells the colour renderbuffer from the colour texture by it.
    mSamples = samples;
    glGenFramebuffers(1, &mDrawFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mDrawFbo);
    if (samples > 0) {
        glGenRenderbuffers(1, &mColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
    } else {
        mColor = pictureTexture(w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColor, 0);
    }
    glGenRenderbuffers(1, &mDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
    // With 0 samples this allocates ordinary storage, so one call serves both cases; colour and
    // depth need equal sample counts for the framebuffer to be complete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled renderbuffer cannot be read by a shader, so a second framebuffer with a plain
    // texture takes the resolved picture.
    if (ok && samples > 0) {
        glGenFramebuffers(1, &mResolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, mResolveFbo);
        mResolveColor = pictureTexture(w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mResolveColor,
                               0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Storage that failed to allocate is reported as a GL error, so any error since the queue was
    // emptied also fails the build.
    while (glGetError() != GL_NO_ERROR) {
        ok = false;
    }
    if (!ok) {
        release();
        return false;
    }
    mWidth = w, mHeight = h, mSamples = samples;
    return true;
}

// Compares with the count asked for, not the one obtained: if 8 were asked and 4 granted, a test
// against mSamples would rebuild the buffers at every call. After a failed build mDrawFbo is 0, so
// the next call tries again.
bool RenderTarget::ensure(int w, int h, int samples) {
    w = std::max(w, 1), h = std::max(h, 1);
    if (mDrawFbo && w == mWidth && h == mHeight && samples == mAsked) return true;
    mAsked = samples;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asked for 8 where the driver allows 4, this tries 4, 2 and 1, then the plain target below.
    for (int s = std::min(samples, int(maxSamples)); s > 0; s /= 2)
        if (build(w, h, s)) return true;
    return build(w, h, 0);
}

void RenderTarget::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, mDrawFbo);
    glViewport(0, 0, mWidth, mHeight);
}

void RenderTarget::leaveForInterface() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
}

bool RenderTarget::present(int x, int y, int w, int h, std::string& error) {
    // A failed build returns before any drawing state is touched, and the next call tries again.
    if (!mCopy.valid()) {
        if (!mCopy.build(mVersion, mCopyVertex, mCopyFragment, error)) return false;
        glGenVertexArrays(1, &mCopyVao);
    }
    if (mResolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mDrawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mResolveFbo);
        // Source and destination are the same size because a multisample resolve cannot scale;
        // scaling is left to the draw below.
        glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // Drawn with a program of our own, not blitted: a software rasteriser compiles its blit
    // shaders on the first blit (tens of ms of the first frame), and the copy is exact either way.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, w, h);
    leaveForInterface();
    mCopy.use();
    mCopy.set("uPicture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mResolveFbo ? mResolveColor : mColor);
    // The filter is stored in the texture, so it is set only when the need changes, and while the
    // texture is bound. An 800 x 450 picture shown at 1600 x 900 turns linear on the first copy,
    // and later copies at that size skip this.
    if (const bool filtered = w != mWidth || h != mHeight; filtered != mFiltered) {
        const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        mFiltered = filtered;
    }
    // No attributes are set up on this vertex array, but a core profile refuses to draw without
    // one bound.
    glBindVertexArray(mCopyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // A depth clear obeys this mask, so leaving it off would keep a later glClear from resetting
    // the depth buffer.
    glDepthMask(GL_TRUE);
    return true;
}

}  // namespace engine::gl
