// The SDL window and its OpenGL context: 3.3 core where the driver has it, GLES 3.0 otherwise.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::desktop {

struct WindowOptions {
    std::string title = "Swell";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // tests draw into a window nobody sees
    bool vsync = true;
    bool gles = false;  // skip desktop GL and ask for GLES 3.0 straight away
};

class GlWindow {
public:
    // A window with a current GL context, or nullptr with the reason in `error`. Initialises the
    // SDL video (and haptic) subsystems on first use.
    static std::unique_ptr<GlWindow> open(const WindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return mWindow; }
    bool isGles() const { return mGles; }
    // The shader language header for this context ("#version 330 core" or "#version 300 es").
    const char* shaderVersion() const;
    void windowSize(int& w, int& h) const;    // in the units of pointer events
    void drawableSize(int& w, int& h) const;  // in framebuffer pixels
    void setVsync(bool on);
    void swap();

private:
    GlWindow() = default;
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    bool mGles = false;
};

}  // namespace engine::desktop
