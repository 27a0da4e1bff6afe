// The engine log: levels reach the file and the counts; a log file that cannot open is no crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Writes real log files in a temporary directory and reads them back to check levels, flushing,
// rotation and failure to open. Each test gets its own directory, named from the process id and a
// test name, so that parallel runs do not collide; it is emptied first in case an earlier run left
// files behind. Most checks read after the Log has gone out of scope, but the flush test reads
// while it is still open.
fs::path scratch(const std::string& name) {
    fs::path dir =
        fs::temp_directory_path() / ("swell-log-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
}  // namespace

TEST(Log, FileGetsEveryLevelFromItsThresholdAndCountsAreKept) {
    const fs::path dir = scratch("file");
    {
        Log log(LogLevel::Error, (dir / "run.log").string(), LogLevel::Info);
        log.info("first line");
        log.warn("second line");
        log.error("third line");
        EXPECT_EQ(log.count(LogLevel::Info), 1);
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
    std::ifstream in(dir / "run.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[info] first line"), std::string::npos);
    EXPECT_NE(text.str().find("[warning] second line"), std::string::npos);
    EXPECT_NE(text.str().find("[error] third line"), std::string::npos);
    fs::remove_all(dir);
}

// What was logged is in the file at once, not when the log goes: a crash keeps it.
TEST(Log, EveryLineIsInTheFileAsSoonAsItIsWritten) {
    const fs::path dir = scratch("flush");
    {
        Log log(LogLevel::Error, (dir / "run.log").string(), LogLevel::Info);
        log.info("an info line");
        // The Log is still alive here, so a line held in a buffer would leave this read empty.
        std::ifstream in(dir / "run.log");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "[info] an info line\n");
    }
    fs::remove_all(dir);
}

TEST(Log, ALogFileThatCannotBeOpenedIsOneWarningAndLoggingGoesOn) {
    const fs::path dir = scratch("blocked");
    // The temporary stream closes at the end of the statement and leaves a regular file. Using
    // that file as a directory in the next path makes opening the log fail.
    std::ofstream(dir / "blocked") << "a file, not a directory";
    Log log(LogLevel::Error, (dir / "blocked" / "run.log").string());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    log.setCapture(true);
    log.info("still works");
    EXPECT_TRUE(log.contains("still works"));
    fs::remove_all(dir);
}

// A file that cannot be opened gives an empty string, so a comparison fails instead of the test
// crashing.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Log, AFullLogFileRotatesAndKeepsTheLastTwo) {
    const fs::path dir = scratch("rotate");
    constexpr std::size_t kLimit = 4096;
    // A line with a four-digit number takes 24 bytes, so 4096 bytes hold 170 of them. Three files
    // keep about 510 of the 2000 lines, and the oldest must be dropped.
    constexpr int kLines = 2000;  // about 60 kB of lines: many rotations
    {
        Log log(LogLevel::Error, (dir / "run.log").string(), LogLevel::Info, kLimit);
        for (int i = 0; i < kLines; ++i) log.info("under water " + std::to_string(i));
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
        // The limit binds the rotated files too, so rotation has to come before the line that
        // would overflow.
        EXPECT_LE(fs::file_size(entry.path()), kLimit) << entry.path();
    }
    // Directory iteration has no fixed order. Digits sort before letters, which puts run.log last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run.1.log", "run.2.log", "run.log"}));
    // The newest lines are in run.log, and nothing is lost across the newest boundary.
    const std::string current = readAll(dir / "run.log");
    const std::string before = readAll(dir / "run.1.log");
    EXPECT_NE(current.find("under water " + std::to_string(kLines - 1) + "\n"), std::string::npos);
    const size_t firstEnd = current.find('\n');
    // stoi stops at the first character that is not a digit, so text after the number does no
    // harm. If run.log began with 1870, run.1.log would have to hold 1869, and the newline in the
    // search makes the number match whole.
    const int firstInCurrent = std::stoi(current.substr(current.find("water ") + 6, firstEnd));
    EXPECT_NE(before.find("under water " + std::to_string(firstInCurrent - 1) + "\n"),
              std::string::npos);
    fs::remove_all(dir);
}

TEST(Log, ANewRunStartsItsOwnFileAndKeepsTheLastRunsBeside) {
    const fs::path dir = scratch("runs");
    // Each pass stands for one run: the Log closes at the end of the body, and the next one must
    // move the existing file aside although it is far below any size limit.
    for (const char* run : {"first run", "second run"}) {
        Log log(LogLevel::Error, (dir / "run.log").string());
        log.info(run);
    }
    EXPECT_EQ(readAll(dir / "run.log"), "[info] second run\n");
    EXPECT_EQ(readAll(dir / "run.1.log"), "[info] first run\n");
    fs::remove_all(dir);
}

TEST(Log, LevelNamesParseAndUnknownOnesAreRefused) {
    LogLevel l = LogLevel::Error;
    EXPECT_TRUE(parseLogLevel("info", l));
    EXPECT_EQ(l, LogLevel::Info);
    EXPECT_TRUE(parseLogLevel("warning", l));
    EXPECT_EQ(l, LogLevel::Warning);
    EXPECT_TRUE(parseLogLevel("error", l));
    EXPECT_EQ(l, LogLevel::Error);
    EXPECT_FALSE(parseLogLevel("debug", l));
    // A refused name leaves the output as the last successful parse set it.
    EXPECT_EQ(l, LogLevel::Error);
}
