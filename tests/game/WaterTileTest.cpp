// Water tiles: names, offsets from the meshes' own extents, and where a bad layout stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GameWorld.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "game/course/WaterTile.h"

namespace {

namespace fs = std::filesystem;
using testing_world::quietOptions;

// An assets folder of tile templates: "Half5" and "Half10" carry meshes whose z extents are 5
// and 10 (centred on the pivot), "Tall5" the first one with the object scaled 3 along z, and
// "Bare" no mesh at all, placed at z = 7.
fs::path tileAssets() {
    // One folder per test: ctest runs tests side by side, and whole shuffled suites beside
    // them (those name their own folder in SWELL_TEST_RUN).
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* run = std::getenv("SWELL_TEST_RUN");
    const fs::path root = fs::path(SWELL_BINARY_DIR) / "test-assets" / (run ? run : "") /
                          "water-tiles" /
                          (std::string(test->test_suite_name()) + "." + test->name());
    fs::create_directories(root / "meshes");
    fs::create_directories(root / "prefabs");
    for (int half : {5, 10}) {
        std::ofstream(root / "meshes" / ("half" + std::to_string(half) + ".json"))
            << "{\"positions\": [[-2, 0, -" << half << "], [2, 0, -" << half << "], [0, 0, " << half
            << "]], \"indices\": [0, 1, 2]}\n";
        std::ofstream(root / "prefabs" / ("Half" + std::to_string(half) + ".json"))
            << "{\"name\": \"Tile\", \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": "
               "\"half"
            << half << "\"}]}\n";
    }
    std::ofstream(root / "prefabs" / "Tall5.json")
        << "{\"name\": \"Tall\", \"scale\": [1, 1, 3], \"components\": [{\"type\": "
           "\"MeshRenderer\", \"mesh\": \"half5\"}]}\n";
    std::ofstream(root / "prefabs" / "Bare.json")
        << "{\"name\": \"Bare\", \"position\": [0, 0, 7]}\n";
    return root;
}

struct Tiles {
    std::unique_ptr<engine::Engine> engine;
    game::WaterTile* water = nullptr;

    explicit Tiles(const std::vector<std::string>& templates, bool editing = true) {
        engine::EngineOptions o = quietOptions();
        o.editing = editing;
        engine = std::make_unique<engine::Engine>(o);
        engine::installEngine(*engine, tileAssets());
        game::registerGameTypes(engine->types());
        engine::GameObject& holder = engine->createObject("Water");
        water = &holder.addComponent<game::WaterTile>();
        for (const auto& t : templates)
            water->WaterPrefabs.push_back(engine::resources(*engine).load<engine::Prefab>(t));
    }
    // Live children as "name@z".
    std::vector<std::string> children() const {
        std::vector<std::string> out;
        for (const engine::GameObject* c : water->gameObject().children())
            if (!c->isDestroyed())
                out.push_back(c->name() + "@" + std::to_string(int(c->localPosition().z)));
        return out;
    }
};

TEST(WaterTile, LaysTilesEndToEndOrStopsAtTheFirstBadCharacter) {
    struct Case {
        std::string cfg;
        std::vector<std::string> templates;
        std::vector<std::string> tiles;
        std::string error;  // a piece of the error, "" for none
    };
    const std::vector<Case> cases = {
        {"1121",
         {"Half5", "Half10"},
         {"Water_1_(0)@0", "Water_1_(1)@10", "Water_2_(2)@25", "Water_1_(3)@40"},
         ""},
        {"11", {"Half5"}, {"Water_1_(0)@0", "Water_1_(1)@10"}, ""},
        // A template scaled along z still advances by its mesh's own extent.
        {"11", {"Tall5"}, {"Water_1_(0)@0", "Water_1_(1)@10"}, ""},
        {"", {"Half5"}, {}, ""},
        {"1x1", {"Half5"}, {"Water_1_(0)@0"}, "character 1 ('x'): not a decimal digit"},
        {"10", {"Half5"}, {"Water_1_(0)@0"}, "character 1 ('0')"},
        {"13", {"Half5", "Half10"}, {"Water_1_(0)@0"}, "character 1 ('3')"},
        // The mesh is missed only once the object exists: it stays, named and placed as made.
        {"12", {"Half5", "Bare"}, {"Water_1_(0)@0", "Bare@7"}, "template 2 has no mesh"},
    };
    for (const Case& c : cases) {
        Tiles t(c.templates);
        t.water->WaterCfg = c.cfg;
        const std::string error = t.water->resetWaterReporting();
        EXPECT_EQ(t.children(), c.tiles) << c.cfg;
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.cfg;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.cfg << ": " << error;
        // The check before an edit finds the same fault without laying anything.
        Tiles fresh(c.templates);
        fresh.water->WaterCfg = c.cfg;
        const std::string found = fresh.water->checkWaterCfg();
        EXPECT_EQ(found.empty(), c.error.empty()) << c.cfg << ": " << found;
        EXPECT_TRUE(fresh.children().empty()) << c.cfg;
    }
}

TEST(WaterTile, BothCommandsRemoveEveryChildAndResetTwiceGivesTheSameRow) {
    Tiles t({"Half5", "Half10"});
    t.engine->createObject("HandMade", &t.water->gameObject());
    t.water->WaterCfg = "21";
    t.water->ResetWater();
    const auto once = t.children();
    EXPECT_EQ(once, (std::vector<std::string>{"Water_2_(0)@0", "Water_1_(1)@15"}));
    t.water->ResetWater();
    EXPECT_EQ(t.children(), once);
    t.engine->createObject("HandMade", &t.water->gameObject());
    t.water->ClearWater();
    EXPECT_TRUE(t.children().empty());
}

TEST(WaterTile, WhileTheGameRunsOldTilesGoOnlyAtTheEndOfTheFrame) {
    Tiles t({"Half5"}, /*editing=*/false);
    t.water->WaterCfg = "11";
    t.water->ResetWater();
    t.engine->frame(testing_world::kFrame);
    ASSERT_EQ(t.children().size(), 2u);
    t.water->ResetWater();
    EXPECT_EQ(t.children().size(), 4u);  // the two old ones wait for the frame's end
    t.engine->frame(testing_world::kFrame);
    EXPECT_EQ(t.children(), (std::vector<std::string>{"Water_1_(0)@0", "Water_1_(1)@10"}));
}

}  // namespace

// The message names the bad character in hexadecimal and never carries the whole field: a
// course file's huge WaterCfg is cut, its length said.
TEST(WaterTile, ABadCharacterIsShownInHexadecimalAndAHugeFieldIsCut) {
    struct Case {
        std::string cfg, shows;
    };
    const std::vector<Case> cases = {
        {"1\t", "character 1 ('\\x09')"},
        {"1\xc3", "character 1 ('\\xc3')"},
        {"x" + std::string(100000, '1'), "... (100001 bytes in all)\", character 0 ('x')"},
        {"1\n[error] FORGED", "\"1\\n[error] FORGED\", character 1 ('\\x0a')"},
    };
    for (const Case& c : cases) {
        Tiles t({"Half5"});
        t.water->WaterCfg = c.cfg;
        const std::string error = t.water->checkWaterCfg();
        EXPECT_NE(error.find(c.shows), std::string::npos) << error.substr(0, 400);
        EXPECT_LT(error.size(), 600u);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}
