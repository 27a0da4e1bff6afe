// One row for each piece of outside text the engine's clients put into the log: with a line
// feed, a NUL and a terminal escape in it, none may start a line of its own, none reaches the
// terminal raw, and none is taken for an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TestFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/services/ServiceConfig.h"

namespace {

namespace fs = std::filesystem;

// As JSON text: a line feed, a forged error line, a NUL and a clear-screen sequence.
constexpr const char* kForgedJson = R"(x\n[error] FORGED\u0000\u001b[2J)";
constexpr const char* kForgedShown = R"(x\n[error] FORGED\x00\x1b[2J)";

void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(ForgedLogLines, EveryOutsideTextIsEscapedWhereverTheLogPrintsIt) {
    const std::string forged = kForgedJson;
    struct Row {
        const char* what;
        std::function<void(engine::Log&, const fs::path& dir)> run;
    };
    const std::string raw = "x\n[error] FORGED" + std::string(1, '\0') + "\x1b[2J";
    const std::vector<Row> rows = {
        {"a settings key out of range",
         [&](engine::Log& log, const fs::path& dir) {
             put(dir / "settings.json", "{\"" + forged + "\": 99999999999}");
             engine::Settings s(log, dir);
         }},
        {"a settings key that is not an integer",
         [&](engine::Log& log, const fs::path& dir) {
             put(dir / "settings.json", "{\"" + forged + "\": \"3\"}");
             engine::Settings s(log, dir);
         }},
        {"a keys-file key that is unknown",
         [&](engine::Log& log, const fs::path& dir) {
             put(dir / engine::ServiceConfig::kFileName, "{\"" + forged + "\": \"v\"}");
             engine::loadServiceConfig(log, dir, {});
         }},
        {"a keys-file key that is not a string",
         [&](engine::Log& log, const fs::path& dir) {
             put(dir / engine::ServiceConfig::kFileName, "{\"" + forged + "\": 5}");
             engine::loadServiceConfig(log, dir, {});
         }},
        {"an --analytics key",
         [&](engine::Log& log, const fs::path& dir) {
             engine::loadServiceConfig(log, dir, {{raw, "v"}});
         }},
        {"a collector address",
         [&](engine::Log& log, const fs::path& dir) {
             put(dir / engine::ServiceConfig::kFileName,
                 "{\"collector_url\": \"http://h/" + forged + "\"}");
             engine::loadServiceConfig(log, dir, {});
         }},
        {"a line written as it came",
         [&](engine::Log& log, const fs::path&) { log.warn("scene \"" + raw + "\""); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path dir = testing_files::freshTestDir() / std::to_string(&row - rows.data());
        fs::create_directories(dir);
        engine::Log log(engine::LogLevel::Error);
        log.setCapture(true);
        row.run(log, dir);
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
        bool shown = false;
        for (const auto& line : log.captured()) {
            for (unsigned char c : line.text) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << line.text;
            shown = shown || line.text.find(kForgedShown) != std::string::npos;
        }
        EXPECT_TRUE(shown) << "the text is not shown escaped";
    }
}

}  // namespace
