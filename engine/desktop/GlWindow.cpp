// Window creation with a context fallback chain, so the same build runs on desktop GL and GLES.
#include "engine/desktop/GlWindow.h"

#include <SDL.h>
#include <dlfcn.h>

namespace engine::desktop {

namespace {

// Sanitizer builds only: Mesa unloads its driver module when the last context goes, and the
// few hundred bytes that module still pointed at then read as a leak of ours, with a stack
// that no suppression can name. Pinned, the module stays until exit and nothing is reported.
void keepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri",
                            "/usr/lib64/dri", "/usr/lib/dri"})
        for (const char* name : {"swrast_dri.so", "kms_swrast_dri.so"})
            dlopen((std::string(dir) + "/" + name).c_str(), RTLD_LAZY | RTLD_NODELETE);
#endif
}

struct ContextKind {
    int profile;
    int major;
    int minor;
    bool gles;
};

constexpr ContextKind kContextKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
};

void setAttributes(const ContextKind& kind) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The world is drawn straight into the window at full size without samples (the usual case
    // on a software rasteriser), into a target of its own otherwise; the depth buffer is as fine
    // as the target's, so both give the same picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowOptions& options, std::string& error) {
    // Touch and mouse arrive as separate streams; the input router drops SDL's synthetic copies.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // With no display server at all, draw offscreen (EGL) instead of failing: screenshots and
    // benchmarks run on machines without X. An explicit SDL_VIDEODRIVER still wins.
    const bool noDisplay = !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY");
    if (noDisplay && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    keepGlDriverLoaded();
    std::unique_ptr<GlWindow> w(new GlWindow());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    for (const ContextKind& kind : kContextKinds) {
        if (options.gles && !kind.gles) continue;
        setAttributes(kind);
        w->mWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (!w->mWindow) {
            error = std::string("SDL window: ") + SDL_GetError();
            continue;
        }
        w->mContext = SDL_GL_CreateContext(w->mWindow);
        if (w->mContext) {
            w->mGles = kind.gles;
            break;
        }
        error = std::string("GL context: ") + SDL_GetError();
        SDL_DestroyWindow(w->mWindow);
        w->mWindow = nullptr;
    }
    if (!w->mContext) return nullptr;
    SDL_GL_MakeCurrent(w->mWindow, w->mContext);
    w->setVsync(options.vsync);
    error.clear();
    return w;
}

GlWindow::~GlWindow() {
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* GlWindow::shaderVersion() const {
    return mGles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                 : "#version 330 core\n";
}

void GlWindow::windowSize(int& w, int& h) const { SDL_GetWindowSize(mWindow, &w, &h); }

void GlWindow::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(mWindow, &w, &h); }

void GlWindow::setVsync(bool on) {
    // Adaptive vsync first, plain vsync next; a driver with neither simply runs unthrottled.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void GlWindow::swap() { SDL_GL_SwapWindow(mWindow); }

}  // namespace engine::desktop
