// Whole headless races, per level: game seconds per wall second and the wall cost of one race.
//
// Each iteration starts the game the way `swell --headless --autoplay` does (settings in a real
// data folder, so their writes count), lets the pilot ride kRaces races and stops. Start-up is
// timed apart from the races; a race's cost is the wall time between two race ends.
//   taskset -c 3 ./race_headless --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "app/HeadlessRun.h"
#include "app/RunDirector.h"
#include "game/GameSession.h"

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
            director.beforeFrame(e, swell::kHeadlessFrameTime);
            e.frame(swell::kHeadlessFrameTime);
            done = director.afterFrame(e);
            const int now = director.endedRaces();
            if (now != ended) {
                ended = now;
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
    const double n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = startSeconds / n * 1e3;
    state.counters["race_ms"] = racesTimed > 0 ? raceWall / racesTimed * 1e3 : 0.0;
    state.counters["game_per_wall"] = raceWall > 0.0 ? raceGame / raceWall : 0.0;
}
BENCHMARK(BM_HeadlessRaces)
    ->ArgName("level")
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
