// Scripted races on the shipped courses: a finger held through long flights crash-lands, and a
// surfer steered onto the shore crashes and gets the continue screen; the report counts both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json raceScripted(const std::string& name, int level, const std::string& script) {
    const fs::path dir = fs::path(SWELL_BINARY_DIR) / "test-data" / ("course-race-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << script;
    swell::RunSettings s;
    s.engine.dataDir = dir;
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.assetsRoot = SWELL_SOURCE_ASSETS;
    s.level = level;
    s.inputFile = (dir / "input.txt").string();
    s.races = 1;
    s.maxSeconds = 60.0;
    const swell::RunResult r = swell::runHeadless(s);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report["races"].size(), 1u);
    return r.report["races"].empty() ? nlohmann::json::object() : r.report["races"][0];
}

const char* kHoldFromGo = "0.5 click StartButton\n3.6 down 540 1400\n";

TEST(CourseRace, AFingerHeldThroughLongFlightsCrashLands) {
    // Level 3's second and third waves keep a surfer in the air for about 57 and 68 steps: a
    // held finger turns it past the landing window of 30 to 43 steps and short of the next.
    const nlohmann::json race = raceScripted("held", 3, kHoldFromGo);
    EXPECT_GE(race["player"]["flights"].get<int>(), 2);
    EXPECT_GE(race["player"]["crash_landings"].get<int>(), 1);
    EXPECT_EQ(race["player"]["crashes"], 0);
    // Over open water a crash landing is not the end of the race.
    EXPECT_EQ(race["outcome"], "success");
}

TEST(CourseRace, SteeringOntoTheShoreCrashesAndEndsTheRace) {
    // Level 1's right shore comes in to x = 7 from z = 185 to 215; at 12 s a held finger has
    // the surfer there, and ten drags of 38 pixels carry it to x = 9.5.
    std::ostringstream script;
    script << kHoldFromGo;
    for (int i = 1; i <= 10; ++i)
        script << 11.9 + 0.05 * i << " drag " << 540 + 38 * i << " 1400\n";
    const nlohmann::json race = raceScripted("shore", 1, script.str());
    EXPECT_EQ(race["outcome"], "continue");
    EXPECT_EQ(race["player"]["crashes"], 1);
    EXPECT_GT(race["racers"][0]["x"].get<double>(), 7.0);
}

}  // namespace
