// The game in a window: SDL window and loop, drawing, input, sound, haptics, screenshots, timing.
//
//   engine::Engine e(...);
//   engine::installEngine(e, assets);
//   engine::sceneManager(e).loadScene("main");
//   engine::desktop::DesktopOptions opt;            // 540 x 960, real time, vsync
//   opt.screenshots = {{"shot.png", 4.0}};          // optional; the run ends after the last
//   opt.fixedStep = true;                           // whenever screenshots/replays are asked for
//   return engine::desktop::runDesktop(e, opt, shouldQuit, beforeFrame);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/frontend/FrameClock.h"

namespace engine {
class Engine;
}

namespace engine::desktop {

// Mean timing of a benchmark run (see DesktopOptions::benchFrames).
struct FrameStats {
    int frames = 0;
    double frameMs = 0.0;       // whole loop iteration: events, Engine::frame, present
    double simulationMs = 0.0;  // Engine::frame without its drawing step
    double drawMs = 0.0;        // drawing, until the GPU has finished the picture
    double frameP50 = 0.0, frameP95 = 0.0, frameP99 = 0.0;  // of the whole iterations, ms
    double meanRenderScale = 0.0;                           // over the frames
};

struct DesktopOptions {
    std::string title = "Swell";
    int width = 540;  // window size in screen units; the 1080 x 1920 layout is fitted inside
    int height = 960;
    bool hidden = false;  // no visible window (tests)
    bool vsync = true;
    // Antialiasing samples (fewer when the driver has fewer); -1: chosen by the renderer's
    // kind (FrameRenderer::defaultSamples).
    int msaaSamples = -1;
    bool sound = true;  // false: no sound device is opened at all
    // Each (file, t): a PNG of the first frame drawn at game time >= t.
    std::vector<std::pair<std::string, double>> screenshots;
    bool quitAfterScreenshots = true;  // end the run when the last screenshot is written
    // > 0: run this many frames with a fixed step, no vsync, print the mean timing, then quit.
    int benchFrames = 0;
    FrameStats* benchResult = nullptr;  // receives the timing too, when set
    // Each frame advances exactly 1/60 s of game time instead of the clamped real frame time;
    // the window then never pauses for focus, so scripted runs give the same pictures.
    bool fixedStep = false;
    float maxFrameTime = FrameClock::kMaxFrameTime;  // real frame times are clamped to this
    // Where given, each frame's time as a replayed script has it (see FrameClock::Source); the
    // window then never pauses for focus either.
    FrameClock::Source frameTimes;
    // Where the shader programs are; empty: the shaders folder of the engine's assets.
    std::filesystem::path shaderFolder;
    // The share of the window the 3D world is drawn at (0.5 to 1.0; the interface is always at
    // full size). 0: chosen each frame from the frame times, starting at `startRenderScale`, to
    // keep frames within `frameBudgetMs`; `renderScaleChosen` hears every new choice.
    float renderScale = 1.0f;
    float startRenderScale = 1.0f;
    double frameBudgetMs = 1000.0 / 60.0;
    std::function<void(float scale)> renderScaleChosen;
};

// A window run begun before its engine exists: the window and its GL context open on the
// calling thread (where SDL wants them) while the sound device opens on another, so the caller
// can start its engine on a worker thread meanwhile and hand it to runDesktop once it is ready.
// Takes the options' window and sound fields; give runDesktop the same options.
class DesktopStart {
public:
    explicit DesktopStart(const DesktopOptions& options);
    ~DesktopStart();
    DesktopStart(const DesktopStart&) = delete;
    DesktopStart& operator=(const DesktopStart&) = delete;

    struct Parts;  // what has been opened, taken over by runDesktop

private:
    std::unique_ptr<Parts> mParts;
    friend int runDesktop(Engine&, const DesktopOptions&, DesktopStart&,
                          const std::function<bool()>&, const std::function<void(float)>&);
};

// Opens the window and runs frames until the window is closed,
// `shouldQuit` returns true (checked after every frame), the last screenshot is written or the
// benchmark is done. `beforeFrame(dt)` runs before each Engine::frame(dt) (input replay, pilots).
// While the window is minimised or has lost focus the game holds (no frames, sound paused),
// and asks the game to pause (Engine::requestPause) so that it shows its pause card when the
// player is back. Installs an OpenAL sound backend into the engine's AudioSystem for the
// run and removes it again before returning.
// Returns 0; 1 when a screenshot could not be written or was never reached; 2 when no window
// or GL context could be made (the reason is in the engine's log).
int runDesktop(Engine& engine, const DesktopOptions& options,
               const std::function<bool()>& shouldQuit = {},
               const std::function<void(float dt)>& beforeFrame = {});
// The same in a window already begun; `start` is used up.
int runDesktop(Engine& engine, const DesktopOptions& options, DesktopStart& start,
               const std::function<bool()>& shouldQuit = {},
               const std::function<void(float dt)>& beforeFrame = {});

}  // namespace engine::desktop
