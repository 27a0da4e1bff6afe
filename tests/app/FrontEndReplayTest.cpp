// Runs driven the way a window drives them — the shared front end on a real clock that keeps
// poor time — against headless runs: a script's frame times and a recording of real frames
// replay to the same frames and report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/HeadlessRun.h"
#include "app/RunDirector.h"
#include "app/RunFixture.h"
#include "engine/frontend/FrontEnd.h"
#include "game/StartGame.h"

namespace {

std::filesystem::path freshDir(const std::string& name) {
    return swell::test::freshDir("FrontEndReplay/" + name);
}

// Twelve seconds: into the race and past its first jumps.
swell::RunSettings settingsIn(const std::filesystem::path& dir) {
    swell::RunSettings s = swell::test::settingsIn(dir);
    s.engine.seed = 4;
    s.maxSeconds = 12.0;
    return s;
}

// A busy window's real clock, frame by frame: gaps from 5 to 45 ms, now and then a stall.
struct JitteryClock {
    double now = 100.0;
    int frame = 0;
    double next() {
        ++frame;
        now += 0.005 + 0.04 * double((frame * 7919) % 13) / 12.0 + (frame % 97 == 50 ? 0.3 : 0.0);
        return now;
    }
};

// What runWindow does with a run, without the window: the front end on a real clock.
nlohmann::json runThroughFrontEnd(const swell::RunSettings& s) {
    swell::RunDirector director(s);
    std::string error;
    EXPECT_TRUE(director.prepare(error)) << error;
    auto session = game::startGame(s.engine, s.assetsRoot, s.level);
    if (!session) return {};
    engine::Engine& e = *session;
    director.start(e);
    engine::FrontEnd front(e, engine::FrameClock(engine::FrameClock::Pace::Real));
    front.clock().setSource(director.frameTimes());
    front.setBeforeFrame([&](float dt) { director.beforeFrame(e, dt); });
    JitteryClock clock;
    do front.frame(clock.next());
    while (!director.afterFrame(e));
    nlohmann::json report;
    EXPECT_EQ(director.finish(e, &report), 0);
    return report;
}

void expectSameRun(const nlohmann::json& expected, const nlohmann::json& got, const char* what) {
    ASSERT_FALSE(got["races"].empty()) << what;
    for (const char* key : {"races", "scenes", "stored_level", "frames", "game_seconds"})
        EXPECT_EQ(got[key], expected[key]) << what << ": " << key;
}

TEST(FrontEndReplay, AScriptsFrameTimesWinOverTheRealClock) {
    const auto dir = freshDir("script");
    std::ofstream(dir / "uneven.txt") << "0 frame 0.013\n2 frame 0.031\n5.5 frame 0.0171\n"
                                         "9 frame 0.009\n";
    swell::RunSettings s = settingsIn(dir / "headless");
    s.inputFile = (dir / "uneven.txt").string();
    s.autoplay = true;
    const swell::RunResult headless = swell::runHeadless(s);
    ASSERT_EQ(headless.exitCode, 0);
    s.engine.dataDir = dir / "front-end";
    expectSameRun(headless.report, runThroughFrontEnd(s), "through the front end");
}

TEST(FrontEndReplay, ARecordingOfRealFramesReplaysHeadlessAndThroughTheFrontEnd) {
    const auto dir = freshDir("recording");
    swell::RunSettings played = settingsIn(dir / "played");
    played.autoplay = true;
    played.recordFile = (dir / "race.txt").string();
    const nlohmann::json original = runThroughFrontEnd(played);
    ASSERT_TRUE(std::filesystem::exists(dir / "race.txt"));

    swell::RunSettings replay = settingsIn(dir / "headless");
    replay.maxSeconds = 0.0;  // the recording says where it ends
    replay.inputFile = (dir / "race.txt").string();
    const swell::RunResult headless = swell::runHeadless(replay);
    ASSERT_EQ(headless.exitCode, 0);
    expectSameRun(original, headless.report, "headless");
    replay.engine.dataDir = dir / "front-end";
    expectSameRun(original, runThroughFrontEnd(replay), "through the front end");
}

}  // namespace
