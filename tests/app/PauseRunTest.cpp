// A headless run with a pause in its script: the same race and the same report as without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/HeadlessRun.h"

namespace {

// Runs the script headless in an emptied folder of its own and returns the report. Names must
// differ within a test run, since the folder is wiped first and nothing left by an earlier run may
// change the result.
nlohmann::json reportOf(const std::string& name, const std::string& script, double seconds = 10.0) {
    const auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" / ("pause-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before the run reads it.
    std::ofstream(dir / "input.txt") << script;
    swell::RunSettings s;
    s.engine.dataDir = dir;
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.assetsRoot = SWELL_SOURCE_ASSETS;
    s.inputFile = (dir / "input.txt").string();
    s.maxSeconds = seconds;
    const swell::RunResult r = swell::runHeadless(s);
    EXPECT_EQ(r.exitCode, 0) << name;
    return r.report;
}

TEST(PauseRun, AScriptedPauseLeavesTheReportAsWithoutIt) {
    const std::string race = "0.5 click StartButton\n4.5 down 540 1500\n";
    const nlohmann::json plain = reportOf("none", race);
    // Guards the comparison below: two reports without a race would be equal too.
    ASSERT_EQ(plain["races"].size(), 1u);
    struct Case {
        const char* name;
        const char* pause;
    };
    for (const Case c : {
             // The pause starts at 6.0 and is lifted at 6.01, once through the buttons and once
             // with p and then escape.
             Case{"one-frame", "6.0 click PauseButton\n6.01 click ResumeButton\n"},
             Case{"keys", "6.0 key p down\n6.0 key p up\n6.01 key escape down\n"},
         }) {
        // The whole report is compared, frame and warning counts included, though the two runs use
        // different folders.
        const nlohmann::json paused = reportOf(c.name, race + c.pause);
        EXPECT_EQ(paused, plain) << c.name;
    }
}

// A pause no later event can end (its card is nobody's to press) would hold the run for good.
TEST(PauseRun, APauseNothingResumesGoesOnWithOneWarning) {
    const std::string race = "0.5 click StartButton\n4.5 down 540 1500\n";
    const nlohmann::json plain = reportOf("plain", race);
    const nlohmann::json stranded = reportOf("stranded", race + "6.0 key p down\n");
    // The full reports cannot be equal here because of the extra warning, so the parts that must
    // match are compared one by one.
    EXPECT_EQ(stranded["races"], plain["races"]);
    EXPECT_EQ(stranded["frames"], plain["frames"]);
    EXPECT_EQ(stranded["log"]["warning"], plain["log"]["warning"].get<int>() + 1);
}

// The second start click at 6.2 begins another race, and the longer limit of 12 seconds leaves it
// time to run. Restarting must not move the player on: both races and the stored level stay at 1.
TEST(PauseRun, ARaceLeftByRestartIsReportedSo) {
    const nlohmann::json r = reportOf("restart",
                                      "0.5 click StartButton\n4.5 down 540 1500\n"
                                      "6.0 key p down\n6.01 click RestartButton\n"
                                      "6.2 click StartButton\n",
                                      12.0);
    ASSERT_EQ(r["races"].size(), 2u);
    EXPECT_EQ(r["races"][0]["outcome"], "restarted");
    EXPECT_EQ(r["races"][0]["level"], 1);
    EXPECT_EQ(r["races"][1]["level"], 1);
    EXPECT_EQ(r["stored_level"], 1);
    // The restart click ends the pause, so the warning for a stranded pause must not appear.
    EXPECT_EQ(r["log"]["warning"], 0);
}

}  // namespace
