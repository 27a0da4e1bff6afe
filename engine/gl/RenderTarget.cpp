// Framebuffer objects for drawing with antialiasing on both desktop GL and GLES.
#include "engine/gl/RenderTarget.h"

#include <algorithm>

#include "engine/gl/Gl.h"

namespace engine::gl {

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::release() {
    if (mDrawFbo) glDeleteFramebuffers(1, &mDrawFbo);
    if (mResolveFbo) glDeleteFramebuffers(1, &mResolveFbo);
    if (mColor) glDeleteRenderbuffers(1, &mColor);
    if (mDepth) glDeleteRenderbuffers(1, &mDepth);
    if (mResolveColor) glDeleteRenderbuffers(1, &mResolveColor);
    mDrawFbo = mResolveFbo = mColor = mDepth = mResolveColor = 0;
    mWidth = mHeight = mSamples = 0;
}

bool RenderTarget::build(int w, int h, int samples) {
    release();
    while (glGetError() != GL_NO_ERROR) {  // only this build's errors count below
    }
    glGenFramebuffers(1, &mDrawFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mDrawFbo);
    glGenRenderbuffers(1, &mColor);
    glBindRenderbuffer(GL_RENDERBUFFER, mColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
    glGenRenderbuffers(1, &mDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples > 0) {
        glGenFramebuffers(1, &mResolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, mResolveFbo);
        glGenRenderbuffers(1, &mResolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mResolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  mResolveColor);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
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

bool RenderTarget::ensure(int w, int h, int samples) {
    w = std::max(w, 1), h = std::max(h, 1);
    if (mDrawFbo && w == mWidth && h == mHeight && samples == mAsked) return true;
    mAsked = samples;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    for (int s = std::min(samples, int(maxSamples)); s > 0; s /= 2)
        if (build(w, h, s)) return true;
    return build(w, h, 0);
}

void RenderTarget::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, mDrawFbo);
    glViewport(0, 0, mWidth, mHeight);
}

void RenderTarget::present(int x, int y) const {
    if (mResolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mDrawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mResolveFbo);
        glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, mWidth, mHeight, x, y, x + mWidth, y + mHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
