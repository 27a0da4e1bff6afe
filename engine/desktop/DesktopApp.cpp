// The desktop loop: SDL events into the front end, a frame of the engine (which draws in its
// drawing step), present.
#include "engine/desktop/DesktopApp.h"

#include <SDL.h>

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
#include "engine/frontend/FrontEnd.h"
#include "engine/gl/DrawStage.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/RenderScale.h"
#include "engine/gl/Screenshot.h"
#include "engine/openal/OpenAlBackend.h"
#include "engine/ui/UiSystem.h"

namespace engine::desktop {

// Runs an engine inside an SDL window. DesktopStart opens the window on the calling thread while a
// second thread opens the sound output, and Parts carries both to a single Loop, which moves them
// out. Each turn of Loop::run drains the SDL events, lets the front end run a frame, then presents
// the picture. During that frame the draw stage calls back into the Loop as its surface, leaving
// the drawing time in mDrawSeconds for the render scale chooser and the benchmark totals to read
// afterwards. A guard object in run undoes every hookup, however the loop ends.
struct DesktopStart::Parts {
    std::unique_ptr<GlWindow> window;
    std::string error;  // why there is no window
    // Stays invalid when the options turn sound off, and becomes invalid again once installSound
    // has taken the result.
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

double secondsSince(Uint64 start) {
    return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

// Picks the nearest-rank sample: 100 samples with p = 0.95 give 0.95 * 99 + 0.5 = 94.55, so index
// 94, the 95th smallest. For p from 0 to 1 the index stays inside the vector. The vector is taken
// by value because nth_element reorders it.
double percentile(std::vector<double> ms, double p) {
    if (ms.empty()) return 0.0;
    const auto at = ms.begin() + static_cast<long>(p * double(ms.size() - 1) + 0.5);
    std::nth_element(ms.begin(), at, ms.end());
    return *at;
}

double steadySeconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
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
    // A benchmark turns vsync off, since waiting for the display in the swap would be counted as
    // frame time.
    w.vsync = o.vsync && o.benchFrames <= 0;
    return w;
}

FrameClock clockFor(const DesktopOptions& o) {
    const bool fixed = o.fixedStep || o.benchFrames > 0;
    FrameClock clock(fixed ? FrameClock::Pace::Fixed : FrameClock::Pace::Real, o.maxFrameTime);
    clock.setSource(o.frameTimes);
    return clock;
}

// Mean timing of the frames of a benchmark run.
struct BenchTotals {
    // Only the frame count is kept up to date during the run; reportBench fills in the rest on its
    // own copy. The sums below are in seconds, while frameMs holds milliseconds.
    FrameStats stats;
    double frame = 0.0, simulation = 0.0, draw = 0.0, scale = 0.0;
    std::vector<double> frameMs;
};

class Loop : public gl::DrawSurface {
public:
    Loop(Engine& e, const DesktopOptions& o, DesktopStart::Parts& started)
        : mEngine(e), mOptions(o), mStarted(started), mFront(e, clockFor(o)) {}
    int run(const std::function<bool()>& shouldQuit, const std::function<void(float)>& before);

    void drawableSize(int& w, int& h) const override { mWindow->drawableSize(w, h); }
    void beforeDraw() override { mDrawStart = SDL_GetPerformanceCounter(); }
    void afterDraw(gl::FrameRenderer& renderer) override;

private:
    bool openWindow(gl::DrawStage& stage);
    void installSound();
    void removeSound();
    bool pollEvents();  // false when the app should end
    void takeScreenshots(gl::FrameRenderer& renderer);
    void updateTextInput();
    bool shotsDone() const;
    void reportBench(const BenchTotals& totals);
    // Scripted runs never hold: their pictures must not depend on where the window is.
    bool automated() const { return mFront.clock().repeatable(); }
    // Zero or less hands the scale to the chooser; a positive value is applied once, when the
    // window opens.
    bool choosesScale() const { return mOptions.renderScale <= 0.0f; }
    // Tells the chooser how long this frame's work took and applies its answer.
    void chooseScale(double frameMs);

    Engine& mEngine;
    const DesktopOptions& mOptions;
    DesktopStart::Parts& mStarted;
    FrontEnd mFront;
    InputRouter mRouter;
    std::unique_ptr<GlWindow> mWindow;
    std::unique_ptr<SdlHaptics> mHaptics;
    openal::OpenAlBackend* mSound = nullptr;  // owned by the engine's AudioSystem during the run
    std::vector<Shot> mShots;
    bool mShotFailed = false;
    HoldState mHold;
    bool mTextInput = false;
    Uint64 mDrawStart = 0;
    // Reset before each frame and set by afterDraw, so it stays 0 when a frame draws nothing.
    double mDrawSeconds = 0.0;  // this frame
    double mEngineReady = 0.0, mRendererReady = 0.0, mSoundReady = 0.0, mFirstFrame = 0.0;
    gl::FrameRenderer* mRenderer = nullptr;  // the draw stage's, while the window is open
    std::unique_ptr<gl::RenderScaleChooser> mScaleChooser;
};

bool Loop::openWindow(gl::DrawStage& stage) {
    mWindow = std::move(mStarted.window);
    if (!mWindow) {
        mEngine.log().error("no window: " + mStarted.error);
        return false;
    }
    if (!stage.open(mEngine,
                    {mOptions.shaderFolder, mWindow->shaderVersion(), mOptions.msaaSamples}))
        return false;
    mRenderer = stage.renderer();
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
    int ww = 0, wh = 0;
    mWindow->windowSize(ww, wh);
    // These are window units, the ones SDL uses for mouse positions; on high-density displays they
    // differ from the drawable's pixels.
    mRouter.setWindowSize(ww, wh);
    SDL_StopTextInput();  // SDL starts with text input on; only a focused field wants it
    mRendererReady = steadyMs();
    return true;
}

void Loop::installSound() {
    openal::OpenAlBackend::Output output;
    // Blocks until the opening thread is done, and rethrows here anything it threw. With sound
    // turned off, the default-constructed output is used instead.
    if (mStarted.sound.valid()) output = mStarted.sound.get();
    mSoundReady = steadyMs();
    auto* audio = mEngine.findModule<AudioSystem>();
    if (!audio) return;
    auto backend =
        std::make_unique<openal::OpenAlBackend>(mEngine.log(), std::move(output), [this] {
            // mHaptics is still null until the first picture has been presented, and again after
            // removeSound.
            if (mHaptics) mHaptics->rumble();
        });
    mSound = backend.get();
    audio->setBackend(std::move(backend));
}

void Loop::removeSound() {
    // The backend is only taken out if it is still the one installed here, so one set by somebody
    // else during the run stays in place. The callback given to ours captures this Loop, so it
    // must not outlive the run.
    if (auto* audio = mEngine.findModule<AudioSystem>();
        audio && mSound && audio->backend() == mSound)
        audio->setBackend(nullptr);
    mSound = nullptr;
    mHaptics.reset();
}

bool Loop::pollEvents() {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
        // A request to end does not cut the queue short: the remaining events are still routed
        // before the loop stops.
        if (mRouter.route(e, mFront.pointers())) keepGoing = false;
        if (e.type == SDL_WINDOWEVENT) mHold.onWindowEvent(e.window.event);
    }
    // Set after the whole queue is drained, so the coming frame sees the state left by the last
    // window event.
    mFront.setHeld(mHold.held(automated()));
    return keepGoing;
}

void Loop::updateTextInput() {
    auto* ui = mEngine.findModule<UiSystem>();
    const bool want = ui && ui->focusedField() != nullptr;
    // SDL is only told when focus on a text field begins or ends, not on each frame.
    if (want == mTextInput) return;
    mTextInput = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Loop::takeScreenshots(gl::FrameRenderer& renderer) {
    const double now = mEngine.time().time;
    int w = 0, h = 0;
    mWindow->drawableSize(w, h);
    gl::Picture image;
    for (Shot& s : mShots) {
        // The small tolerance absorbs rounding in summed frame steps: a shot due at 4.0 is taken
        // at 3.9999999995 rather than one frame late.
        if (s.done || now + 1e-9 < s.time) continue;
        // Captured at most once per frame; shots that fall due together are written from the same
        // picture.
        if (image.rgba.empty()) image = renderer.capture(w, h);
        std::string error;
        if (gl::writePng(image, s.file, error)) {
            mEngine.log().info("screenshot " + s.file + " at " + std::to_string(now) + " s");
        } else {
            mEngine.log().error(error);
            mShotFailed = true;
        }
        // Set after a failed write too, so the shot is not retried each frame and cannot keep the
        // run from ending. The failure survives in mShotFailed, which makes run return 1.
        s.done = true;
    }
}

void Loop::afterDraw(gl::FrameRenderer& renderer) {
    takeScreenshots(renderer);
    // Honest drawing times need the GPU's part too; otherwise the swap waits for it. The scale's
    // chooser needs them as well: a swap that waits for the display would read as a slow frame.
    if (mOptions.benchFrames > 0 || mScaleChooser) renderer.finish();
    // Counts from beforeDraw, so it includes any screenshots taken in this frame.
    mDrawSeconds = secondsSince(mDrawStart);
}

void Loop::chooseScale(double frameMs) {
    const float before = mScaleChooser->scale();
    const float now = mScaleChooser->addFrame(frameMs);
    // An unchanged scale ends here, so the log and the callback only hear real changes.
    if (now == before) return;
    mRenderer->setRenderScale(now);
    mEngine.log().info("render scale " + std::to_string(now) + " after frames of " +
                       std::to_string(frameMs) + " ms");
    if (mOptions.renderScaleChosen) mOptions.renderScaleChosen(now);
}

bool Loop::shotsDone() const {
    // all_of is true for an empty list, so without the first test a run with no screenshots would
    // end after its first frame.
    return !mShots.empty() && mOptions.quitAfterScreenshots &&
           std::all_of(mShots.begin(), mShots.end(), [](const Shot& s) { return s.done; });
}

// Needs at least one counted frame, as it divides by the count. Sums in seconds become mean
// milliseconds: 3.0 s over 600 frames gives 5 ms.
void Loop::reportBench(const BenchTotals& t) {
    FrameStats stats = t.stats;
    int w = 0, h = 0;
    mWindow->drawableSize(w, h);
    stats.frameMs = 1000.0 * t.frame / stats.frames;
    stats.simulationMs = 1000.0 * t.simulation / stats.frames;
    stats.drawMs = 1000.0 * t.draw / stats.frames;
    stats.frameP50 = percentile(t.frameMs, 0.5);
    stats.frameP95 = percentile(t.frameMs, 0.95);
    stats.frameP99 = percentile(t.frameMs, 0.99);
    stats.meanRenderScale = t.scale / stats.frames;
    std::printf(
        "bench: %d frames at %dx%d: %.3f ms per frame (simulation %.3f ms, drawing %.3f ms)\n",
        stats.frames, w, h, stats.frameMs, stats.simulationMs, stats.drawMs);
    std::printf("bench: frame times ms: median %.3f p95 %.3f p99 %.3f; mean render scale %.3f\n",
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

int Loop::run(const std::function<bool()>& shouldQuit, const std::function<void(float)>& before) {
    mEngineReady = steadyMs();
    gl::DrawStage& stage = gl::DrawStage::of(mEngine);
    // The engine outlives this loop: whatever way the loop ends (a game exception included), it
    // must keep no renderer, surface or sound backend that points back here.
    struct Detach {
        Loop& loop;
        gl::DrawStage& stage;
        ~Detach() {
            // The stage closes first and the window goes last, because GL objects can only be
            // released while their context exists.
            stage.close();
            loop.mRenderer = nullptr;
            loop.removeSound();
            if (loop.mTextInput) SDL_StopTextInput();
            loop.mWindow.reset();
        }
    } detach{*this, stage};
    if (!openWindow(stage)) return 2;
    for (const auto& [file, time] : mOptions.screenshots) mShots.push_back({file, time, false});
    stage.setSurface(this);
    installSound();
    mFront.setBeforeFrame(before);

    BenchTotals bench;
    bool running = true;
    while (running) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!pollEvents()) break;
        mDrawSeconds = 0.0;
        // Read before the frame, since chooseScale may change it afterwards; the benchmark must
        // count the scale this picture was drawn at.
        const float drawnAt = mRenderer->renderScale();
        if (!mFront.frame(steadySeconds())) {
            // No frame was run, so sleep until an event arrives or 100 ms pass instead of
            // spinning. The null argument leaves the event in the queue for the next pollEvents.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        // Taken before the scale choice and the swap, so that subtracting the drawing time leaves
        // the events and the simulation.
        const double engineSeconds = secondsSince(frameStart);
        // The frame's work: its events, the game's frame and the finished picture.
        if (mScaleChooser && mDrawSeconds > 0.0) chooseScale(1000.0 * secondsSince(frameStart));
        updateTextInput();
        mWindow->swap();
        // Zero means that no picture has been presented yet.
        if (mFirstFrame == 0.0) {
            mFirstFrame = steadyMs();
            // Looking for rumble devices takes a millisecond the first picture need not wait for.
            if (mSound) mHaptics = std::make_unique<SdlHaptics>();
        }
        if (mOptions.benchFrames > 0) {
            ++bench.stats.frames;
            bench.frameMs.push_back(1000.0 * secondsSince(frameStart));
            bench.scale += drawnAt;
            bench.frame += secondsSince(frameStart);
            bench.simulation += engineSeconds - mDrawSeconds;
            bench.draw += mDrawSeconds;
            if (bench.stats.frames >= mOptions.benchFrames) running = false;
        }
        if (shouldQuit && shouldQuit()) running = false;
        if (shotsDone()) running = false;
    }

    // Shots whose time never came count as failures, so a run closed early returns 1.
    for (const Shot& s : mShots) {
        if (s.done) continue;
        mEngine.log().error("screenshot " + s.file + " not taken: the run ended at " +
                            std::to_string(mEngine.time().time) + " s");
        mShotFailed = true;
    }
    // A run closed before its first frame has nothing to average.
    if (mOptions.benchFrames > 0 && bench.stats.frames > 0) reportBench(bench);
    return mShotFailed ? 1 : 0;
}

}  // namespace

DesktopStart::DesktopStart(const DesktopOptions& options) : mParts(std::make_unique<Parts>()) {
    Parts& p = *mParts;
    p.begun = steadyMs();
    // Started before the window so that both open at the same time; the async policy forces a
    // thread instead of deferring the work to get().
    if (options.sound)
        p.sound = std::async(std::launch::async, [] {
            return openal::OpenAlBackend::openOutput(openal::OpenAlBackend::systemDevice());
        });
    // A failure only leaves a null window and its reason in error; openWindow logs it later, once
    // there is an engine to log to.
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
    // The first run moves the window and the sound out of the parts, so a second one would find
    // nothing to use.
    if (parts.used) {
        engine.log().error("no window: this window start was already used by a run");
        return 2;
    }
    // Set before the loop starts, so a run that fails to open uses up the start as well.
    parts.used = true;
    Loop loop(engine, options, parts);
    return loop.run(shouldQuit, beforeFrame);
}

}  // namespace engine::desktop
