// What a whole swell process costs: peak memory headless and windowed, next to a bare SDL + GL
// program that only clears and swaps, and the time from process start to the first frame.
//
// Every case starts a child process and reads its peak resident size from wait4, so the cases
// do not disturb each other; the bare program is this benchmark run again with --bare-window.
// Windows are offscreen (SDL_VIDEODRIVER=offscreen) and silent (ALSOFT_DRIVERS=null).
//   LP_NUM_THREADS=4 ./process_costs --benchmark_counters_tabular=true
// With `--versus OTHER_SWELL` first, the windowed cases run that binary too, turn about with this
// build's, and report it under "versus_" names: a before and after in one run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "game/StartGame.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string gSelf;    // this program, for the bare window case
std::string gVersus;  // another swell binary to run beside this build's, if given

struct ChildRun {
    bool ok = false;
    double wallSeconds = 0.0;
    double peakMiB = 0.0;
    std::string output;  // the child's standard output
    // From the fork to the arrival of the child's first "bench:" line (-1: none came), which a
    // window run prints straight after its last frame, before it tears anything down.
    double benchLineSeconds = -1.0;
    Clock::time_point started;
};

// Runs argv[0] with its arguments, output captured, and waits for it. `env` (NAME=VALUE)
// is added to the child's environment.
ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    ChildRun r;
    int out[2];
    if (::pipe(out) != 0) return r;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(out[1]);
    char buf[4096];
    r.started = start;
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
        r.output.append(buf, size_t(n));
        if (r.benchLineSeconds < 0.0 && r.output.find("bench:") != std::string::npos)
            r.benchLineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return r;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

fs::path swellBinary() { return fs::path(gSelf).parent_path().parent_path() / "swell"; }

void report(benchmark::State& state, const std::vector<std::string>& args) {
    double peak = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const ChildRun r = runChild(args);
        if (!r.ok) {
            state.SkipWithError(("the child failed: " + args[0]).c_str());
            return;
        }
        peak = std::max(peak, r.peakMiB);
        wall += r.wallSeconds;
    }
    state.counters["peak_MiB"] = peak;
    state.counters["wall_ms"] = wall / static_cast<double>(state.iterations()) * 1e3;
}

void BM_BareClearAndSwap(benchmark::State& state) { report(state, {gSelf, "--bare-window"}); }
BENCHMARK(BM_BareClearAndSwap)->Iterations(3)->Unit(benchmark::kMillisecond);

// Three races on each level with the pilot, as `swell --headless --autoplay` runs them.
void BM_HeadlessPeak(benchmark::State& state) {
    const std::string level = std::to_string(state.range(0));
    if (!fs::exists(game::defaultAssetsRoot() / "scenes" / ("level-" + level + ".json"))) {
        state.SkipWithError("no stage file for this level yet");
        return;
    }
    bench::TempDir data;  // every run starts like a first launch
    report(state, {swellBinary().string(), "--headless", "--autoplay", "--races", "3", "--level",
                   level, "--data-dir", data.path.string()});
}
BENCHMARK(BM_HeadlessPeak)
    ->ArgName("level")
    ->DenseRange(1, 5)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The binaries the windowed cases run, with the prefix of their counters.
std::vector<std::pair<std::string, std::string>> windowBinaries() {
    std::vector<std::pair<std::string, std::string>> out{{swellBinary().string(), ""}};
    if (!gVersus.empty()) out.emplace_back(gVersus, "versus_");
    return out;
}

// The peak of window runs with `runArgs`, each binary in turn. The software driver's peak can
// fall in one of two modes 5 to 8 MiB apart, by the timing of its threads (the higher one more
// often on a loaded machine), so the median is the figure to compare; the smallest and the
// largest are reported beside it.
void windowedPeaks(benchmark::State& state, const std::vector<std::string>& runArgs) {
    const auto binaries = windowBinaries();
    std::vector<std::vector<double>> peaks(binaries.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < binaries.size(); ++i) {
            bench::TempDir data;
            std::vector<std::string> args{binaries[i].first};
            args.insert(args.end(), runArgs.begin(), runArgs.end());
            args.insert(args.end(), {"--data-dir", data.path.string()});
            const ChildRun r = runChild(args);
            if (!r.ok) {
                state.SkipWithError(("the child failed: " + binaries[i].first).c_str());
                return;
            }
            peaks[i].push_back(r.peakMiB);
        }
    }
    for (std::size_t i = 0; i < binaries.size(); ++i) {
        std::vector<double>& p = peaks[i];
        std::sort(p.begin(), p.end());
        state.counters[binaries[i].second + "peak_MiB"] = p[p.size() / 2];
        state.counters[binaries[i].second + "peak_min_MiB"] = p.front();
        state.counters[binaries[i].second + "peak_max_MiB"] = p.back();
    }
}

// Eight seconds of piloted play in a 540 x 960 window: the start screen, the count-down and
// the first seconds of the race, so that every kind of thing has been drawn.
void BM_WindowedPeak(benchmark::State& state) {
    windowedPeaks(state, {"--autoplay", "--bench-frames", "480"});
}
BENCHMARK(BM_WindowedPeak)->Iterations(5)->Unit(benchmark::kMillisecond);

// Four seconds of game time at a fixed render scale, drawn as fast as the loop goes: it waits
// neither for each frame (as a benchmark run and the scale's chooser do) nor for a display, so
// whatever the drawing leaves queued shows in the peak.
void BM_WindowedPeakUnpaced(benchmark::State& state) {
    windowedPeaks(state, {"--autoplay", "--render-scale", "1", "--max-seconds", "4"});
}
BENCHMARK(BM_WindowedPeakUnpaced)->Iterations(3)->Unit(benchmark::kMillisecond);

// The steps of a window run's start, from its "start-up at steady ms" line, in milliseconds
// after the fork; empty for a build that prints no such line.
std::vector<std::pair<std::string, double>> startSteps(const ChildRun& r) {
    std::vector<std::pair<std::string, double>> steps;
    const auto at = r.output.find("start-up at steady ms:");
    if (at == std::string::npos) return steps;
    const double forkMs =
        std::chrono::duration<double, std::milli>(r.started.time_since_epoch()).count();
    const auto end = r.output.find('\n', at);
    std::istringstream in(r.output.substr(at + 22, end == std::string::npos ? end : end - at - 22));
    std::string name;
    double ms = 0.0;
    while (in >> name >> ms) steps.emplace_back(name, ms - forkMs);
    return steps;
}

// From the fork to the end of the first frame, by when its "bench:" line arrives (printed
// after the frame, before the teardown), and the frame's own cost from that line; what is left
// is start-up. process_ms is the whole process, teardown included. A build that prints its
// start-up steps also gets them split: from the fork to the window's start (loading and
// linking), the window and its GL context (the game starts meanwhile), the wait for the game,
// the renderer, the wait for the sound device, and the first frame.
// Argument 1 turns the driver's shader cache off, as on a first launch after an install.
void BM_StartToFirstFrame(benchmark::State& state) {
    const auto binaries = windowBinaries();
    const std::vector<std::string> env =
        state.range(0) ? std::vector<std::string>{"MESA_SHADER_CACHE_DISABLE=true"}
                       : std::vector<std::string>{};
    const std::size_t n = binaries.size();
    std::vector<double> wall(n, 0.0), toFrame(n, 0.0), first(n, 0.0);
    std::vector<std::vector<std::pair<std::string, double>>> steps(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            bench::TempDir data;
            const ChildRun r = runChild(
                {binaries[i].first, "--bench-frames", "1", "--data-dir", data.path.string()}, env);
            double ms = 0.0;
            const auto at = r.output.find("frames at ");
            const auto per = r.output.find(": ", at == std::string::npos ? 0 : at);
            if (!r.ok || at == std::string::npos || per == std::string::npos ||
                std::sscanf(r.output.c_str() + per + 2, "%lf", &ms) != 1) {
                state.SkipWithError(
                    ("no bench line from the window run of " + binaries[i].first).c_str());
                return;
            }
            wall[i] += r.wallSeconds;
            toFrame[i] += r.benchLineSeconds;
            first[i] += ms;
            const auto these = startSteps(r);
            if (steps[i].empty())
                steps[i] = these;
            else if (steps[i].size() == these.size())
                for (std::size_t k = 0; k < these.size(); ++k)
                    steps[i][k].second += these[k].second;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& p = binaries[i].second;
        state.counters[p + "process_ms"] = wall[i] / runs * 1e3;
        state.counters[p + "to_first_frame_ms"] = toFrame[i] / runs * 1e3;
        state.counters[p + "first_frame_ms"] = first[i] / runs;
        state.counters[p + "before_frame_ms"] = (toFrame[i] / runs * 1e3) - first[i] / runs;
        // Each step's length: from the one before it (the first from the fork).
        double before = 0.0;
        for (const auto& [name, total] : steps[i]) {
            const double at = total / runs;
            state.counters[p + "step_" + name + "_ms"] = at - before;
            before = at;
        }
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The reference: an SDL window with a GL 3.3 context that clears and swaps 300 times.
int bareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540,
                                     960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext gl = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!gl) return 1;
    SDL_GL_SetSwapInterval(0);
    for (int i = 0; i < 300; ++i) {
        glClearColor(0.1f, 0.4f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
    }
    glFinish();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    gSelf = fs::canonical("/proc/self/exe", ec).string();
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return bareWindow();
    if (argc > 2 && std::strcmp(argv[1], "--versus") == 0) {
        gVersus = fs::absolute(argv[2]).string();
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    // Children inherit these: no display server and no sound card are needed.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
