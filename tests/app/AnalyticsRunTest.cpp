// A whole headless run with remote configuration, and the analytics keys on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestFiles.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"

namespace {

namespace fs = std::filesystem;

// Runs the headless game once against a folder with a remote-config.json and reads the outcome
// back from the run log and the analytics journal, then checks how analytics keys given as
// arguments are parsed and refused. The config has to be written before runHeadless and the two
// result files read after it. The second test only parses and starts no run.
TEST(AnalyticsRun, RemoteValueIsLoggedAndLoginAndActivationJournalled) {
    const fs::path dir = testing_files::freshTestDir();
    std::ofstream(dir / "remote-config.json") << R"({"LevelTest": "7"})";
    swell::RunSettings s;
    s.engine.dataDir = dir;
    s.engine.consoleLevel = engine::LogLevel::Error;
    s.engine.logFile = (dir / "run.log").string();
    s.engine.logFileLevel = engine::LogLevel::Info;
    s.assetsRoot = SWELL_SOURCE_ASSETS;
    s.maxSeconds = 1.0;
    ASSERT_EQ(swell::runHeadless(s).exitCode, 0);

    const std::string log = testing_files::readFile(dir / "run.log");
    EXPECT_NE(log.find("----->onCommandCenterUpdate7"), std::string::npos);
    EXPECT_NE(log.find("StageGenRule: 7"), std::string::npos);
    std::istringstream journal(testing_files::readFile(dir / "analytics.jsonl"));
    int logins = 0, activations = 0;
    for (std::string line; std::getline(journal, line);) {
        const auto event = nlohmann::json::parse(line);
        // Each comparison adds 0 or 1, and value() with a default lets a line without the key
        // count as 0 instead of throwing.
        logins += event.value("name", "") == "login";
        activations += event.value("kind", "") == "app_activation";
    }
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(activations, 1);
}

TEST(AnalyticsRun, KeysComeFromTheCommandLineAndAnErrorNeverEchoesAValue) {
    // The first value holds an '=' itself: only the first one splits, giving secret_key and
    // abc=def.
    const char* ok[] = {"swell", "--analytics", "secret_key=abc=def", "--analytics",
                        "collector_url=http://127.0.0.1:9/x"};
    const ParsedOptions parsed = parseOptions(5, ok);
    ASSERT_FALSE(parsed.exitNow) << parsed.message;
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(
        parsed.options.serviceSettings,
        (std::vector<Pair>{{"secret_key", "abc=def"}, {"collector_url", "http://127.0.0.1:9/x"}}));
    EXPECT_EQ(engineOptions(parsed.options).serviceSettings, parsed.options.serviceSettings);

    // One argument has an unknown key, the other no '=' at all.
    for (const char* bad : {"secret_kye=HIDDEN-VALUE", "HIDDEN-VALUE"}) {
        const char* argv[] = {"swell", "--analytics", bad};
        const ParsedOptions r = parseOptions(3, argv);
        EXPECT_TRUE(r.exitNow);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.message.find("HIDDEN-VALUE"), std::string::npos) << r.message;
    }
}

}  // namespace
