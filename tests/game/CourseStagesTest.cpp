// The committed stage scenes, as the course tool and the water command left them.
#include <gtest/gtest.h>

#include <set>

#include "GameWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "game/course/WaterTile.h"

namespace {

// "name template z" for every child of the stage's water.
std::vector<std::string> tiles(const engine::GameObject& water) {
    std::vector<std::string> out;
    for (const engine::GameObject* c : water.children())
        if (!c->isDestroyed())
            out.push_back(c->name() + " " + c->templateName() + " " +
                          std::to_string(c->localPosition().z));
    return out;
}

TEST(CourseStages, EveryLevelLoadsItsOwnStageWithAFinishLine) {
    for (int level = 1; level <= 5; ++level) {
        const std::string name = "level-" + std::to_string(level);
        if (!std::filesystem::exists(std::filesystem::path(SWELL_SOURCE_ASSETS) / "scenes" /
                                     (name + ".json")))
            continue;
        engine::Engine e(testing_world::quietOptions());
        engine::installEngine(e, SWELL_SOURCE_ASSETS);
        game::registerGameTypes(e.types());
        ASSERT_TRUE(engine::sceneManager(e).loadScene(name)) << name;
        e.frame(testing_world::kFrame);
        EXPECT_NE(e.find("Stage/Finishline"), nullptr) << name;
        EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0) << name;
    }
}

TEST(CourseStages, EachStageHoldsExactlyTheTilesItsWaterTextLays) {
    for (int level = 1; level <= 5; ++level) {
        const std::string name = "level-" + std::to_string(level);
        const auto file = std::filesystem::path(SWELL_SOURCE_ASSETS) / "scenes" / (name + ".json");
        if (!std::filesystem::exists(file)) continue;
        engine::EngineOptions o = testing_world::quietOptions();
        o.editing = true;
        engine::Engine e(o);
        engine::installEngine(e, SWELL_SOURCE_ASSETS);
        game::registerGameTypes(e.types());
        engine::SceneLoader loader(e);
        std::string error;
        ASSERT_TRUE(loader.loadFile(file, e.createScene(name), error)) << error;
        engine::GameObject* water = e.find("Stage/Water");
        ASSERT_NE(water, nullptr) << name;
        auto* laid = water->getComponent<game::WaterTile>();
        ASSERT_NE(laid, nullptr) << name;

        // At least two templates of different lengths are in use.
        std::set<float> lengths;
        for (char c : laid->WaterCfg) {
            const auto& t = laid->WaterPrefabs.at(static_cast<size_t>(c - '1'));
            auto* tile = engine::instantiate(e, *t);
            ASSERT_NE(tile, nullptr);
            lengths.insert(tile->getComponent<engine::MeshRenderer>()->mesh->bounds().extents.z);
            e.destroyImmediate(*tile);
        }
        EXPECT_GE(lengths.size(), 2u) << name;

        const auto committed = tiles(*water);
        ASSERT_EQ(laid->resetWaterReporting(), "") << name;
        EXPECT_EQ(tiles(*water), committed) << name;
        EXPECT_EQ(committed.size(), laid->WaterCfg.size()) << name;
    }
}

}  // namespace
