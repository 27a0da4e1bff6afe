// A drawn race frame next to an empty one and a bare clear-and-swap, in one window, in turn.
//
// The game is started as `swell --autoplay` starts it and piloted into its first race; then
// each round draws three frames one after the other into the same window (540 x 960, or
// 1080 x 1920, a phone's real size; the world at full resolution): the race
// as it stands, a scene that holds only a camera (the same renderer, so the same buffers), and
// a plain clear of the window. Each frame ends with glFinish, so the rasteriser's work counts.
// The figures are mean, median, p95 and p99 of each kind and the ratios of the means, the processor
// time a frame took over all threads (`_cpu`: on a busy machine it moves less than the others), and
// how many heap allocations drawing one race frame makes (counted by the operator new below) while
// the race goes on.
// GameHoldsBudget runs this build's `swell --bench-frames` at 1080 x 1920 with the render scale
// left to the game, and reports the frame times the game itself measured and the scale it chose.
// RaceFrameParts books the parts of a race frame (see engine/gl/PassClock.h): what each costs.
//   LP_NUM_THREADS=4 SDL_VIDEODRIVER=offscreen ./frame_ratio --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "HiddenWindow.h"
#include "TempDir.h"
#include "app/RunDirector.h"
#include "engine/desktop/GlWindow.h"
#include "engine/gl/FrameRenderer.h"
#include "engine/gl/Gl.h"
#include "engine/gl/PassClock.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "game/StartGame.h"

// Every allocation of the process, so the drawing code's can be counted. (GCC takes the free()
// in the replaced delete for a mismatch with new; the pair below is consistent.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<long long> gAllocations{0};

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Game seconds of piloted play before the frames are drawn: start screen, count-down, race.
constexpr double kIntoTheRace = 8.0;

struct Spread {
    std::vector<double> ms;
    double cpuMs = 0.0;  // summed over the frames, all threads of the process
    double mean() const {
        double sum = 0.0;
        for (double m : ms) sum += m;
        return ms.empty() ? 0.0 : sum / static_cast<double>(ms.size());
    }
    double percentile(double p) const {
        if (ms.empty()) return 0.0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(i, sorted.size() - 1)];
    }
};

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

template <class Fn>
void timeFrame(Spread& into, Fn&& draw) {
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    draw();
    glFinish();
    into.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    into.cpuMs += processCpuMs() - cpu0;
}

// The game as `swell --autoplay` starts it, piloted into its first race.
struct RaceInProgress {
    bench::TempDir data;
    swell::RunSettings run;
    std::unique_ptr<swell::RunDirector> director;
    std::unique_ptr<Engine> game;
    bool start() {
        std::string error;
        run.engine.dataDir = data.path;
        run.engine.consoleLevel = LogLevel::Error;
        run.assetsRoot = game::defaultAssetsRoot();
        run.autoplay = true;
        director = std::make_unique<swell::RunDirector>(run);
        director->prepare(error);
        game = game::startGame(run.engine, run.assetsRoot, run.level);
        if (!game) return false;
        while (game->time().time < kIntoTheRace) step();
        return true;
    }
    void step() {
        director->beforeFrame(*game, 1.0f / 60.0f);
        game->frame(1.0f / 60.0f);
        director->afterFrame(*game);
    }
};

void BM_RaceFrameOverEmpty(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    auto window = bench::openHiddenWindow(state, width, width * 16 / 9);
    if (!window) return;
    RaceInProgress race0;
    if (!race0.start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    Engine* game = race0.game.get();
    // Nothing but a camera: what drawing costs when there is nothing to draw.
    Engine empty;
    empty.addModule(std::make_unique<ShaderGlobals>());
    empty.createObject("Camera").addComponent<Camera>();

    const gl::ShaderLibrary shaders(gl::FrameRenderer::shaderFolder(*game));
    gl::FrameRenderer renderer(shaders, window->shaderVersion(), static_cast<int>(state.range(0)));
    if (!renderer.ok()) {
        state.SkipWithError(("renderer: " + renderer.error()).c_str());
        return;
    }
    int w = 0, h = 0;
    window->drawableSize(w, h);
    // The first frames compile shaders and fill caches; they are start-up, not drawing.
    for (int i = 0; i < 3; ++i) {
        renderer.draw(*game, w, h);
        renderer.draw(empty, w, h);
    }
    // Allocations are counted on a second of the race played on and drawn frame by frame, as
    // the game does it (the timed rounds below draw an empty scene in between).
    constexpr int kCountedFrames = 60;
    long long allocations = 0;
    for (int i = 0; i < kCountedFrames; ++i) {
        race0.step();
        const long long before = gAllocations.load();
        renderer.draw(*game, w, h);
        allocations += gAllocations.load() - before;
        window->swap();
    }
    // Those frames were not waited for: a driver that queues them would leave their work to the
    // first timed frame's wait.
    glFinish();
    Spread race, nothing, bare;
    for (auto _ : state) {
        timeFrame(race, [&] {
            renderer.draw(*game, w, h);
            window->swap();
        });
        timeFrame(nothing, [&] {
            renderer.draw(empty, w, h);
            window->swap();
        });
        timeFrame(bare, [&] {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            window->swap();
        });
    }
    for (auto& [name, s] :
         {std::pair<const char*, Spread*>{"race", &race}, {"empty", &nothing}, {"bare", &bare}}) {
        state.counters[std::string(name) + "_ms"] = s->mean();
        state.counters[std::string(name) + "_p50"] = s->percentile(0.5);
        state.counters[std::string(name) + "_p95"] = s->percentile(0.95);
        state.counters[std::string(name) + "_p99"] = s->percentile(0.99);
        state.counters[std::string(name) + "_cpu"] =
            s->ms.empty() ? 0.0 : s->cpuMs / double(s->ms.size());
    }
    renderer.draw(*game, w, h);
    state.counters["race_world_calls"] = renderer.worldDrawCalls();
    state.counters["race_world_tris"] = double(renderer.worldTriangles());
    state.counters["race_ui_calls"] = renderer.interfaceDrawCalls();
    state.counters["race_allocs"] = static_cast<double>(allocations) / kCountedFrames;
    state.counters["race/empty"] = nothing.mean() > 0.0 ? race.mean() / nothing.mean() : 0.0;
    state.counters["empty/bare"] = bare.mean() > 0.0 ? nothing.mean() / bare.mean() : 0.0;
}
// The arguments are the antialiasing sample count and the window's width.
BENCHMARK(BM_RaceFrameOverEmpty)
    ->ArgNames({"msaa", "width"})
    ->Args({0, 540})
    ->Args({4, 540})
    ->Args({0, 1080})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// Where a race frame's time goes: the same race, the parts of each frame booked by a PassClock
// (it waits for the rasteriser after each part, so they add up to a little more than a frame).
// A counter per part, in milliseconds per frame, and the whole frame as drawn with the clock.
void BM_RaceFrameParts(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    auto window = bench::openHiddenWindow(state, width, width * 16 / 9);
    if (!window) return;
    RaceInProgress race;
    if (!race.start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const gl::ShaderLibrary shaders(gl::FrameRenderer::shaderFolder(*race.game));
    gl::FrameRenderer renderer(shaders, window->shaderVersion(), 0);
    if (!renderer.ok()) {
        state.SkipWithError(("renderer: " + renderer.error()).c_str());
        return;
    }
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer.setRenderScale(float(state.range(1)) / 100.0f);
    for (int i = 0; i < 3; ++i) renderer.draw(*race.game, w, h);
    glFinish();  // so that the first part booked does not wait for these
    gl::PassClock clock;
    renderer.setPassClock(&clock);
    Spread whole;
    for (auto _ : state) {
        timeFrame(whole, [&] {
            renderer.draw(*race.game, w, h);
            window->swap();
        });
    }
    renderer.setPassClock(nullptr);
    const double frames = double(std::max<std::size_t>(whole.ms.size(), 1));
    for (const auto& [name, ms] : clock.totals()) state.counters[name] = ms / frames;
    state.counters["frame_ms"] = whole.mean();
}
// The arguments are the window's width and the world's render scale in percent.
BENCHMARK(BM_RaceFrameParts)
    ->ArgNames({"width", "scale"})
    ->Args({540, 100})
    ->Args({540, 50})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

std::string gSelf;  // this program, to find this build's swell

// The value after `key` in the line of `text` that starts with `line`; false when absent.
bool readAfter(const std::string& text, const std::string& line, const std::string& key,
               double& value) {
    const auto at = text.find(line);
    if (at == std::string::npos) return false;
    const auto end = text.find('\n', at);
    const auto k = text.find(key, at);
    if (k == std::string::npos || (end != std::string::npos && k > end)) return false;
    return std::sscanf(text.c_str() + k + key.size(), "%lf", &value) == 1;
}

// 15 s of piloted play at a phone's size, the game choosing its own render scale: start
// screen, count-down and race, as a player would see them. The process inherits
// LP_NUM_THREADS and the video driver.
void BM_GameHoldsBudget(benchmark::State& state) {
    const std::filesystem::path swell =
        std::filesystem::path(gSelf).parent_path().parent_path() / "swell";
    double p50 = 0.0, p95 = 0.0, p99 = 0.0, scale = 0.0;
    for (auto _ : state) {
        bench::TempDir data;
        const std::string command = swell.string() +
                                    " --autoplay --bench-frames 900 --size 1080x1920"
                                    " --render-scale auto --data-dir '" +
                                    data.path.string() + "' 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("swell could not be started");
            return;
        }
        std::string text;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
        const int status = ::pclose(pipe);
        const std::string line = "bench: frame times";
        if (status != 0 || !readAfter(text, line, "median ", p50) ||
            !readAfter(text, line, "p95 ", p95) || !readAfter(text, line, "p99 ", p99) ||
            !readAfter(text, line, "mean render scale ", scale)) {
            state.SkipWithError("no frame times from swell (a build without a render scale?)");
            return;
        }
    }
    state.counters["frame_p50"] = p50;
    state.counters["frame_p95"] = p95;
    state.counters["frame_p99"] = p99;
    state.counters["mean_scale"] = scale;
}
BENCHMARK(BM_GameHoldsBudget)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    gSelf = std::filesystem::canonical("/proc/self/exe", ec).string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
