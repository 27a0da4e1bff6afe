// The engine log: levels reach the file and the counts; a log file that cannot open is no crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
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

TEST(Log, ALogFileThatCannotBeOpenedIsOneWarningAndLoggingGoesOn) {
    const fs::path dir = scratch("blocked");
    std::ofstream(dir / "blocked") << "a file, not a directory";
    Log log(LogLevel::Error, (dir / "blocked" / "run.log").string());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    log.setCapture(true);
    log.info("still works");
    EXPECT_TRUE(log.contains("still works"));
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
    EXPECT_EQ(l, LogLevel::Error);
}
