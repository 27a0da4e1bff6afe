// Seed 7 dresses the robots as tests/app/robots-seed7.json says; the browser test checks its
// page against the same file, so both builds are held to the desktop's field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/RobotLooks.h"
#include "engine/core/Engine.h"
#include "game/StartGame.h"

namespace {

// Starts the game with a fixed seed on an emptied data folder, steps three frames of 1/60 s, then
// compares the robots' description with a stored JSON list, entry by entry in order. The path
// relies on SWELL_SOURCE_ASSETS having no trailing slash, since parent_path() would then strip
// only the slash.
const std::filesystem::path kTests =
    std::filesystem::path(SWELL_SOURCE_ASSETS).parent_path() / "tests";

TEST(RobotLooks, SeedSevenGivesTheFieldOfItsFile) {
    const auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" / "robot-looks";
    // Values stored by an earlier run must not carry over into this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::EngineOptions o;
    o.captureLog = true;
    o.consoleLevel = engine::LogLevel::Error;
    o.dataDir = dir;
    o.seed = 7;
    auto e = game::startGame(o, SWELL_SOURCE_ASSETS);
    ASSERT_TRUE(e);
    for (int i = 0; i < 3; ++i) e->frame(1.0f / 60.0f);
    const nlohmann::json seen = swell::describeRobots(*e);
    std::ifstream in(kTests / "app" / "robots-seed7.json");
    ASSERT_TRUE(in) << "no robots-seed7.json; the field is " << seen.dump(1);
    const nlohmann::json want = nlohmann::json::parse(in);
    // Checked before the loop because indexing a const json array past its end is undefined, not a
    // reported failure.
    ASSERT_EQ(seen.size(), want.size()) << seen.dump(1);
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i]["object"].get<std::string>());
        for (const char* key : {"object", "name", "flag", "board", "hair"})
            EXPECT_EQ(seen[i][key], want[i][key]) << key;
        ASSERT_EQ(seen[i]["body"].size(), 4u);
        // Compared within 1e-6, as decimal text and floating-point rounding can differ in the last
        // digits.
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(seen[i]["body"][c].get<double>(), want[i]["body"][c].get<double>(), 1e-6);
    }
}

}  // namespace
