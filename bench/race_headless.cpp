// Whole headless races, per level: game seconds per wall second and the wall cost of one race.
//
// Each iteration starts the game the way `swell --headless --autoplay` does (settings in a real
// data folder, so their writes count), lets the pilot ride kRaces races and stops. Start-up is
// timed apart from the races; a race's cost is the wall time between two race ends. A won race
// would move the game on to the next level: the level is put back before the pilot presses
// on, so every timed race is of the level asked for, and `level` reports the one timed (a race
// of another level fails the case).
//   taskset -c 3 ./race_headless --benchmark_counters_tabular=true
// With `--versus OTHER_SWELL` first, it also runs whole processes, `swell --headless --autoplay
// --level 5 --races 10 --seed 3` (level 5, then on through the levels as races are won), of this
// build and of the other binary turn about, and reports each one's median wall time and their
// ratio: a before and after on the same core and load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/HeadlessRun.h"
#include "app/RunDirector.h"
#include "engine/frontend/FrameClock.h"
#include "game/StartGame.h"
#include "game/flow/SurfingPlay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRaces = 4;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_HeadlessRaces(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const fs::path assets = game::defaultAssetsRoot();
    if (!fs::exists(assets / "scenes" / ("level-" + std::to_string(level) + ".json"))) {
        state.SkipWithError("no stage file for this level yet");
        return;
    }
    double startSeconds = 0.0;
    double raceWall = 0.0;
    double raceGame = 0.0;
    int racesTimed = 0;
    int levelTimed = level;
    for (auto _ : state) {
        bench::TempDir data;
        swell::RunSettings s;
        s.engine.seed = 7;
        s.engine.dataDir = data.path;
        s.engine.consoleLevel = engine::LogLevel::Error;
        s.assetsRoot = assets;
        s.level = level;
        s.autoplay = true;
        s.races = kRaces;
        swell::RunDirector director(s);
        std::string error;
        const auto t0 = Clock::now();
        director.prepare(error);
        auto session = game::startGame(s.engine, s.assetsRoot, s.level);
        if (!session) {
            state.SkipWithError("the game did not start");
            return;
        }
        engine::Engine& e = *session;
        const auto t1 = Clock::now();
        startSeconds += seconds(t0, t1);
        // Race ends show as changes of the recorder's count, read through the report.
        int ended = 0;
        Clock::time_point firstEnd{};
        double firstEndGame = 0.0;
        bool done = false;
        while (!done) {
            director.beforeFrame(e, engine::FrameClock::kFixedStep);
            e.frame(engine::FrameClock::kFixedStep);
            done = director.afterFrame(e);
            const int now = director.endedRaces();
            if (now != ended) {
                ended = now;
                if (game::SurfingPlay* play = game::SurfingPlay::Instance.get()) {
                    if (play->races().level != level) levelTimed = play->races().level;
                    // "Next" adds one to the level; "continue" keeps it.
                    if (play->races().finished) play->setLevel(level - 1);
                }
                if (ended == 1) {
                    firstEnd = Clock::now();
                    firstEndGame = e.time().time;
                } else if (ended == kRaces) {
                    raceWall += seconds(firstEnd, Clock::now());
                    raceGame += e.time().time - firstEndGame;
                    racesTimed += kRaces - 1;
                }
            }
        }
    }
    if (levelTimed != level) {
        state.SkipWithError(("a timed race was of level " + std::to_string(levelTimed)).c_str());
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["level"] = levelTimed;
    state.counters["start_ms"] = startSeconds / n * 1e3;
    state.counters["race_ms"] = racesTimed > 0 ? raceWall / racesTimed * 1e3 : 0.0;
    state.counters["game_per_wall"] = raceWall > 0.0 ? raceGame / raceWall : 0.0;
}
BENCHMARK(BM_HeadlessRaces)
    ->ArgName("level")
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

std::string gSelf;    // this program, to find this build's swell
std::string gVersus;  // the other swell binary, if given

// Wall seconds of one whole headless run of `binary`, its output thrown away; < 0 on failure.
double timedRun(const std::string& binary, int level) {
    bench::TempDir data;
    const std::string levelText = std::to_string(level);
    const std::string dataText = data.path.string();
    std::vector<const char*> argv{
        binary.c_str(), "--headless", "--autoplay", "--level",    levelText.c_str(), "--races",
        "10",           "--seed",     "3",          "--data-dir", dataText.c_str(),  nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, binary.c_str(), &quiet, nullptr,
                                   const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    if (failed || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1.0;
    return seconds(t0, Clock::now());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Ten races of this build's swell and of the other binary, turn about, five times.
void BM_VersusBinary(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::string mine = (fs::path(gSelf).parent_path().parent_path() / "swell").string();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int turn = 0; turn < 5; ++turn) {
            const double a = timedRun(mine, level);
            const double b = timedRun(gVersus, level);
            if (a < 0.0 || b < 0.0) {
                state.SkipWithError("a headless run failed");
                return;
            }
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    state.counters["this_ms"] = median(ours) * 1e3;
    state.counters["versus_ms"] = median(theirs) * 1e3;
    state.counters["versus_over_this"] = median(theirs) / median(ours);
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    gSelf = fs::canonical("/proc/self/exe", ec).string();
    if (argc > 2 && std::strcmp(argv[1], "--versus") == 0) {
        gVersus = fs::absolute(argv[2]).string();
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
        benchmark::RegisterBenchmark("BM_VersusBinary", BM_VersusBinary)
            ->ArgName("versus_level")
            ->Arg(5)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
