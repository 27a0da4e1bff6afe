// The desktop loop: events, a frame of the engine (which draws in its drawing step), present.
#include "engine/desktop/DesktopApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/desktop/GlWindow.h"
#include "engine/desktop/HoldState.h"
#include "engine/desktop/InputRouter.h"
#include "engine/desktop/SdlHaptics.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/RenderScale.h"
#include "engine/gl/Screenshot.h"
#include "engine/openal/OpenAlBackend.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine::desktop {

struct DesktopStart::Parts {
    std::unique_ptr<GlWindow> window;
    std::string error;  // why there is no window
    std::future<openal::OpenAlBackend::Output> sound;
    bool used = false;
    // Steady-clock milliseconds, for the start-up line of a benchmark run.
    double begun = 0.0;
    double windowOpened = 0.0;
};

namespace {

double steadyMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr float kFixedStep = 1.0f / 60.0f;

// Runs the front end's drawing at the engine's drawing step. It outlives runDesktop inside the
// engine, so it holds the drawing only while the window exists.
class DrawStage : public EngineModule {
public:
    std::function<void()> draw;
    void onDraw(Engine&) override {
        if (draw) draw();
    }
};

class UiSink : public InputSink {
public:
    explicit UiSink(Engine& e) : mEngine(e) {}
    void pointerDown(int id, const Vec2& p) override {
        if (auto* ui = mEngine.findModule<UiSystem>()) ui->pointerDown(id, p);
    }
    void pointerMove(int id, const Vec2& p) override {
        if (auto* ui = mEngine.findModule<UiSystem>()) ui->pointerMove(id, p);
    }
    void pointerUp(int id, const Vec2& p) override {
        if (auto* ui = mEngine.findModule<UiSystem>()) ui->pointerUp(id, p);
    }
    void keyDown(std::string_view k) override {
        if (auto* ui = mEngine.findModule<UiSystem>()) ui->keyDown(k);
    }
    void keyUp(std::string_view k) override {
        if (auto* ui = mEngine.findModule<UiSystem>()) ui->keyUp(k);
    }
    void typeText(std::string_view t) override {
        if (auto* ui = mEngine.findModule<UiSystem>()) ui->typeText(t);
    }

private:
    Engine& mEngine;
};

double secondsSince(Uint64 start) {
    return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

double percentile(std::vector<double> ms, double p) {
    if (ms.empty()) return 0.0;
    const auto at = ms.begin() + static_cast<long>(p * double(ms.size() - 1) + 0.5);
    std::nth_element(ms.begin(), at, ms.end());
    return *at;
}

struct Shot {
    std::string file;
    double time = 0.0;
    bool done = false;
};

WindowOptions windowOptions(const DesktopOptions& o) {
    WindowOptions w;
    w.title = o.title;
    w.width = std::max(1, o.width);
    w.height = std::max(1, o.height);
    w.hidden = o.hidden;
    w.vsync = o.vsync && o.benchFrames <= 0;
    return w;
}

class Loop {
public:
    Loop(Engine& e, const DesktopOptions& o, DesktopStart::Parts& started)
        : mEngine(e), mOptions(o), mStarted(started), mSink(e) {}
    int run(const std::function<bool()>& shouldQuit, const std::function<void(float)>& before);

private:
    bool openWindow();
    void installSound();
    void removeSound();
    bool pollEvents();  // false when the app should end
    void drawFrame();
    void takeScreenshots();
    void updateTextInput();
    void setHeld(bool held);
    bool automated() const { return mOptions.fixedStep || mOptions.benchFrames > 0; }
    bool choosesScale() const { return mOptions.renderScale <= 0.0f; }
    // Tells the chooser how long this frame's work took and applies its answer.
    void chooseScale(double frameMs);

    Engine& mEngine;
    const DesktopOptions& mOptions;
    DesktopStart::Parts& mStarted;
    UiSink mSink;
    InputRouter mRouter;
    std::unique_ptr<GlWindow> mWindow;
    std::unique_ptr<gl::FrameRenderer> mRenderer;
    std::unique_ptr<SdlHaptics> mHaptics;
    openal::OpenAlBackend* mSound = nullptr;  // owned by the engine's AudioSystem during the run
    std::vector<Shot> mShots;
    bool mShotFailed = false;
    HoldState mHold;
    bool mHeld = false;
    bool mTextInput = false;
    double mDrawSeconds = 0.0;  // this frame
    double mEngineReady = 0.0, mRendererReady = 0.0, mSoundReady = 0.0, mFirstFrame = 0.0;
    std::unique_ptr<gl::RenderScaleChooser> mScaleChooser;
};

bool Loop::openWindow() {
    mWindow = std::move(mStarted.window);
    if (!mWindow) {
        mEngine.log().error("no window: " + mStarted.error);
        return false;
    }
    const gl::ShaderLibrary shaders(mOptions.shaderFolder.empty()
                                        ? gl::FrameRenderer::shaderFolder(mEngine)
                                        : mOptions.shaderFolder);
    const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const int samples = mOptions.msaaSamples >= 0 ? mOptions.msaaSamples
                                                  : gl::FrameRenderer::defaultSamples(rendererName);
    mRenderer = std::make_unique<gl::FrameRenderer>(shaders, mWindow->shaderVersion(), samples);
    if (!mRenderer->ok()) {
        mEngine.log().error("renderer: " + mRenderer->error());
        return false;
    }
    if (!mRenderer->fonts().available(gl::FontFace::Regular))
        mEngine.log().warn("interface text is not drawn: " + mRenderer->fonts().missingReason());
    if (choosesScale()) {
        gl::RenderScaleChooser::Options scaling;
        scaling.budgetMs = mOptions.frameBudgetMs;
        // Starts where the last run left off.
        mScaleChooser = std::make_unique<gl::RenderScaleChooser>(
            scaling, gl::clampRenderScale(mOptions.startRenderScale));
        mRenderer->setRenderScale(mScaleChooser->scale());
    } else {
        mRenderer->setRenderScale(mOptions.renderScale);
    }
    mEngine.log().info(std::string("drawing with ") +
                       reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                       rendererName + ", antialiasing " + std::to_string(samples) + "x");
    int ww = 0, wh = 0;
    mWindow->windowSize(ww, wh);
    mRouter.setWindowSize(ww, wh);
    SDL_StopTextInput();  // SDL starts with text input on; only a focused field wants it
    mRendererReady = steadyMs();
    return true;
}

void Loop::installSound() {
    openal::OpenAlBackend::Output output;
    if (mStarted.sound.valid()) output = mStarted.sound.get();
    mSoundReady = steadyMs();
    auto* audio = mEngine.findModule<AudioSystem>();
    if (!audio) return;
    auto backend =
        std::make_unique<openal::OpenAlBackend>(mEngine.log(), std::move(output), [this] {
            if (mHaptics) mHaptics->rumble();
        });
    mSound = backend.get();
    audio->setBackend(std::move(backend));
}

void Loop::removeSound() {
    if (auto* audio = mEngine.findModule<AudioSystem>();
        audio && mSound && audio->backend() == mSound)
        audio->setBackend(nullptr);
    mSound = nullptr;
    mHaptics.reset();
}

void Loop::setHeld(bool held) {
    if (held == mHeld) return;
    mHeld = held;
    if (mSound) mSound->setPaused(held);
    if (held) mRouter.releaseAll(mSink);
    // A player who comes back finds the game paused where it was, not running on.
    if (held) mEngine.requestPause(true);
}

bool Loop::pollEvents() {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
        if (mRouter.route(e, mSink)) keepGoing = false;
        if (e.type == SDL_WINDOWEVENT) mHold.onWindowEvent(e.window.event);
    }
    setHeld(mHold.held(automated()));
    return keepGoing;
}

void Loop::updateTextInput() {
    auto* ui = mEngine.findModule<UiSystem>();
    const bool want = ui && ui->focusedField() != nullptr;
    if (want == mTextInput) return;
    mTextInput = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Loop::takeScreenshots() {
    const double now = mEngine.time().time;
    int w = 0, h = 0;
    mWindow->drawableSize(w, h);
    gl::Picture image;
    for (Shot& s : mShots) {
        if (s.done || now + 1e-9 < s.time) continue;
        if (image.rgba.empty()) image = mRenderer->capture(w, h);
        std::string error;
        if (gl::writePng(image, s.file, error)) {
            mEngine.log().info("screenshot " + s.file + " at " + std::to_string(now) + " s");
        } else {
            mEngine.log().error(error);
            mShotFailed = true;
        }
        s.done = true;
    }
}

void Loop::drawFrame() {
    const Uint64 start = SDL_GetPerformanceCounter();
    int w = 0, h = 0;
    mWindow->drawableSize(w, h);
    mRenderer->draw(mEngine, w, h);
    if (auto* audio = mEngine.findModule<AudioSystem>(); audio && mRenderer->camera().found)
        audio->setListener(mRenderer->camera().position, mRenderer->camera().rotation);
    takeScreenshots();
    // Honest drawing times need the GPU's part too; otherwise the swap waits for it. The scale's
    // chooser needs them as well: a swap that waits for the display would read as a slow frame.
    if (mOptions.benchFrames > 0 || mScaleChooser) glFinish();
    mDrawSeconds = secondsSince(start);
}

void Loop::chooseScale(double frameMs) {
    const float before = mScaleChooser->scale();
    const float now = mScaleChooser->addFrame(frameMs);
    if (now == before) return;
    mRenderer->setRenderScale(now);
    mEngine.log().info("render scale " + std::to_string(now) + " after frames of " +
                       std::to_string(frameMs) + " ms");
    if (mOptions.renderScaleChosen) mOptions.renderScaleChosen(now);
}

int Loop::run(const std::function<bool()>& shouldQuit, const std::function<void(float)>& before) {
    mEngineReady = steadyMs();
    if (!openWindow()) return 2;
    for (const auto& [file, time] : mOptions.screenshots) mShots.push_back({file, time, false});
    auto* stage = mEngine.findModule<DrawStage>();
    if (!stage) stage = &mEngine.addModule(std::make_unique<DrawStage>());
    stage->draw = [this] { drawFrame(); };
    installSound();
    // The engine outlives this loop: whatever way the loop ends (a game exception included), it
    // must keep no drawing hook or sound backend that points back here.
    struct Detach {
        Loop& loop;
        DrawStage& stage;
        ~Detach() {
            stage.draw = nullptr;
            loop.removeSound();
            if (loop.mTextInput) SDL_StopTextInput();
        }
    } detach{*this, *stage};

    FrameStats stats;
    double frameTotal = 0.0, simTotal = 0.0, drawTotal = 0.0, scaleTotal = 0.0;
    std::vector<double> frameTimes;
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        running = pollEvents();
        if (!running) break;
        if (mHeld) {
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();  // the held time is not game time
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const float real = float(double(now - last) / double(SDL_GetPerformanceFrequency()));
        last = now;
        const bool fixed = automated();
        const float dt = fixed ? kFixedStep : std::clamp(real, 0.0f, mOptions.maxFrameTime);
        if (before) before(dt);
        mDrawSeconds = 0.0;
        const Uint64 simStart = SDL_GetPerformanceCounter();
        const float drawnAt = mRenderer->renderScale();
        mEngine.frame(dt);
        const double engineSeconds = secondsSince(simStart);
        // The frame's work: its events, the game's frame and the finished picture.
        if (mScaleChooser && mDrawSeconds > 0.0) chooseScale(1000.0 * secondsSince(frameStart));
        updateTextInput();
        mWindow->swap();
        if (mFirstFrame == 0.0) {
            mFirstFrame = steadyMs();
            // Looking for rumble devices takes a millisecond the first picture need not wait for.
            if (mSound) mHaptics = std::make_unique<SdlHaptics>();
        }

        if (mOptions.benchFrames > 0) {
            ++stats.frames;
            frameTimes.push_back(1000.0 * secondsSince(frameStart));
            scaleTotal += drawnAt;
            frameTotal += secondsSince(frameStart);
            simTotal += engineSeconds - mDrawSeconds;
            drawTotal += mDrawSeconds;
            if (stats.frames >= mOptions.benchFrames) running = false;
        }
        if (shouldQuit && shouldQuit()) running = false;
        const bool allShot =
            std::all_of(mShots.begin(), mShots.end(), [](const Shot& s) { return s.done; });
        if (!mShots.empty() && allShot && mOptions.quitAfterScreenshots) running = false;
    }

    for (const Shot& s : mShots) {
        if (s.done) continue;
        mEngine.log().error("screenshot " + s.file + " not taken: the run ended at " +
                            std::to_string(mEngine.time().time) + " s");
        mShotFailed = true;
    }
    if (mOptions.benchFrames > 0 && stats.frames > 0) {
        int w = 0, h = 0;
        mWindow->drawableSize(w, h);
        stats.frameMs = 1000.0 * frameTotal / stats.frames;
        stats.simulationMs = 1000.0 * simTotal / stats.frames;
        stats.drawMs = 1000.0 * drawTotal / stats.frames;
        stats.frameP50 = percentile(frameTimes, 0.5);
        stats.frameP95 = percentile(frameTimes, 0.95);
        stats.frameP99 = percentile(frameTimes, 0.99);
        stats.meanRenderScale = scaleTotal / stats.frames;
        std::printf(
            "bench: %d frames at %dx%d: %.3f ms per frame (simulation %.3f ms, drawing "
            "%.3f ms)\n",
            stats.frames, w, h, stats.frameMs, stats.simulationMs, stats.drawMs);
        std::printf(
            "bench: frame times ms: median %.3f p95 %.3f p99 %.3f; mean render scale %.3f\n",
            stats.frameP50, stats.frameP95, stats.frameP99, stats.meanRenderScale);
        // Steady-clock times, so that whoever started the process can split its start-up.
        std::printf(
            "bench: start-up at steady ms: begun %.3f window %.3f engine %.3f renderer %.3f "
            "sound %.3f first-frame %.3f\n",
            mStarted.begun, mStarted.windowOpened, mEngineReady, mRendererReady, mSoundReady,
            mFirstFrame);
        std::fflush(stdout);
        if (mOptions.benchResult) *mOptions.benchResult = stats;
    }
    mRenderer.reset();
    mWindow.reset();
    return mShotFailed ? 1 : 0;
}

}  // namespace

DesktopStart::DesktopStart(const DesktopOptions& options) : mParts(std::make_unique<Parts>()) {
    Parts& p = *mParts;
    p.begun = steadyMs();
    if (options.sound)
        p.sound = std::async(std::launch::async, [] {
            return openal::OpenAlBackend::openOutput(openal::OpenAlBackend::systemDevice());
        });
    p.window = GlWindow::open(windowOptions(options), p.error);
    p.windowOpened = steadyMs();
}

// The sound future waits for its thread here if no run took it.
DesktopStart::~DesktopStart() = default;

int runDesktop(Engine& engine, const DesktopOptions& options,
               const std::function<bool()>& shouldQuit,
               const std::function<void(float dt)>& beforeFrame) {
    DesktopStart start(options);
    return runDesktop(engine, options, start, shouldQuit, beforeFrame);
}

int runDesktop(Engine& engine, const DesktopOptions& options, DesktopStart& start,
               const std::function<bool()>& shouldQuit,
               const std::function<void(float dt)>& beforeFrame) {
    DesktopStart::Parts& parts = *start.mParts;
    if (parts.used) {
        engine.log().error("no window: this window start was already used by a run");
        return 2;
    }
    parts.used = true;
    Loop loop(engine, options, parts);
    return loop.run(shouldQuit, beforeFrame);
}

}  // namespace engine::desktop
