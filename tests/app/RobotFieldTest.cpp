// Every course is raceable by the robots alone: with the player idle after start, all three
// finish each level in time, and the field gets slower as the levels get harder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"

namespace {

// Generous against the measured times (about 17 s on level 1 to 55 s on level 5): a robot that
// needs this long has stalled somewhere, it is not merely slow.
constexpr double kFinishBoundSeconds = 100.0;

swell::RunResult idleRace(int level, int seed) {
    const auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" /
                     ("robot-field-" + std::to_string(level));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "input.txt") << "0.5 click StartButton\n";
    swell::RunSettings s;
    s.engine.dataDir = dir;
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.engine.seed = seed;
    s.assetsRoot = SWELL_SOURCE_ASSETS;
    s.inputFile = (dir / "input.txt").string();
    s.level = level;
    s.maxSeconds = kFinishBoundSeconds + 5.0;
    return swell::runHeadless(s);
}

TEST(RobotField, FinishesEveryLevelAndSlowsAsTheLevelsGetHarder) {
    std::vector<double> medians;
    for (int level = 1; level <= 5; ++level) {
        const swell::RunResult r = idleRace(level, 2);
        ASSERT_EQ(r.exitCode, 0) << "level " << level;
        ASSERT_EQ(r.report["races"].size(), 1u) << "level " << level;
        const auto& race = r.report["races"][0];
        EXPECT_EQ(race["level"], level);
        std::vector<double> times;
        for (const auto& racer : race["racers"]) {
            if (racer["player"].get<bool>()) continue;
            std::ostringstream where;
            where << "level " << level << ": " << racer["name"].get<std::string>()
                  << " stalled at x=" << racer["x"] << " z=" << racer["z"];
            ASSERT_TRUE(racer["finished"].get<bool>()) << where.str();
            const double at = racer["finish_seconds"].get<double>();
            EXPECT_LT(at, kFinishBoundSeconds) << where.str();
            times.push_back(at);
        }
        ASSERT_EQ(times.size(), 3u) << "level " << level;
        std::sort(times.begin(), times.end());
        medians.push_back(times[1]);
    }
    for (size_t i = 1; i < medians.size(); ++i)
        EXPECT_GT(medians[i], medians[i - 1])
            << "level " << i + 1 << " is no slower than level " << i;
}

}  // namespace
