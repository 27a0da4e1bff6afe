// What one analytics report costs the frame that sends it: a design event through the local
// client into the journal file, beside the same event kept in memory only, and beside one
// whole headless frame of the main scene for scale.
//
//   ./analytics_event --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/EventJournal.h"
#include "engine/services/LocalClients.h"
#include "game/StartGame.h"

namespace {

namespace fs = std::filesystem;

void designEvent(benchmark::State& state, bool toFile) {
    const fs::path dir = fs::temp_directory_path() / "swell-bench-analytics";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Log log(engine::LogLevel::Error);
    engine::Time time;
    engine::EventJournal journal(log, toFile ? dir / "analytics.jsonl" : fs::path());
    engine::LocalGameAnalytics ga({&log, &journal, &time}, {});
    ga.initialize();
    for (auto _ : state) ga.addDesignEvent("homePage:gamePage:level_passed:next_level:3");
    fs::remove_all(dir);
}

void BM_DesignEventToJournalFile(benchmark::State& state) { designEvent(state, true); }
void BM_DesignEventInMemory(benchmark::State& state) { designEvent(state, false); }

void BM_HeadlessFrameOfTheMainScene(benchmark::State& state) {
    engine::EngineOptions o;
    o.consoleLevel = engine::LogLevel::Error;
    auto e = game::startGame(o, game::defaultAssetsRoot());
    for (auto _ : state) e->frame(1.0f / 60.0f);
}

BENCHMARK(BM_DesignEventToJournalFile);
BENCHMARK(BM_DesignEventInMemory);
BENCHMARK(BM_HeadlessFrameOfTheMainScene);

}  // namespace

BENCHMARK_MAIN();
