// The committed stage scenes, as the course tool and the water command left them.
#include <gtest/gtest.h>

#include <set>

#include "GameWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneManager.h"
#include "game/course/BombTrigger.h"
#include "game/course/WaterTile.h"

namespace {

void bodiesBelow(engine::GameObject& o, std::vector<engine::Rigidbody*>& out) {
    for (engine::GameObject* c : o.children()) {
        if (auto* body = c->getComponent<engine::Rigidbody>()) out.push_back(body);
        bodiesBelow(*c, out);
    }
}

// "name template z" for every child of the stage's water.
std::vector<std::string> tiles(const engine::GameObject& water) {
    std::vector<std::string> out;
    for (const engine::GameObject* c : water.children())
        if (!c->isDestroyed())
            out.push_back(c->name() + " " + c->templateName() + " " +
                          std::to_string(c->localPosition().z));
    return out;
}

// An engine holding only the stage of `level`, loaded at once; editing as the course tool does.
std::unique_ptr<engine::Engine> stage(int level, bool editing = false) {
    engine::EngineOptions o = testing_world::quietOptions();
    o.editing = editing;
    auto e = std::make_unique<engine::Engine>(o);
    engine::installEngine(*e, SWELL_SOURCE_ASSETS);
    game::registerGameTypes(e->types());
    EXPECT_TRUE(engine::sceneManager(*e).loadScene("level-" + std::to_string(level))) << level;
    e->frame(testing_world::kFrame);
    return e;
}

TEST(CourseStages, EveryLevelLoadsItsOwnStageWithAFinishLine) {
    for (int level = 1; level <= 5; ++level) {
        auto e = stage(level);
        EXPECT_NE(e->find("Stage/Finishline"), nullptr) << level;
        EXPECT_EQ(e->log().count(engine::LogLevel::Error), 0) << level;
    }
}

TEST(CourseStages, EachStageHoldsExactlyTheTilesItsWaterTextLays) {
    for (int level = 1; level <= 5; ++level) {
        const std::string name = "level-" + std::to_string(level);
        auto owner = stage(level, /*editing=*/true);
        engine::Engine& e = *owner;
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

// A player who never touches rides the line x = 0 from the start: it must stay on the water
// and off every shore to the finish, so that only the robots can decide that race.
TEST(CourseStages, TheStraightLineFromTheStartStaysOnOpenWater) {
    for (int level = 1; level <= 5; ++level) {
        const std::string name = "level-" + std::to_string(level);
        auto owner = stage(level);
        engine::Engine& e = *owner;
        engine::GameObject* finish = e.find("Stage/Finishline");
        ASSERT_NE(finish, nullptr) << name;
        engine::PhysicsWorld& world = engine::physics(e);
        for (float z = 0.0f; z <= finish->position().z + 10.0f; z += 0.5f) {
            engine::RaycastHit hit;
            // The board is a unit wide: both its edges stay clear.
            for (float x : {-0.6f, 0.6f}) {
                const engine::Vec3 above{x, 10.0f, z};
                EXPECT_FALSE(world.raycast(above, {0, -1, 0}, 20.0f, hit, 1u << 9))
                    << name << ": shore under x = " << x << " at z = " << z;
                ASSERT_TRUE(world.raycast(above, {0, -1, 0}, 20.0f, hit, 1u << 4))
                    << name << ": no water under x = " << x << " at z = " << z;
            }
        }
    }
}

// The course tool's bombs, as every stage carries them: once a racer sets one off, every piece
// with a body is let go and falls (the set-off releases leaves only, so a body on a piece that
// holds others would stand like a wall).
TEST(CourseStages, EveryBombLetsGoOfAllItsPiecesAndTheyFall) {
    for (int level = 1; level <= 5; ++level) {
        auto owner = stage(level);
        engine::Engine& e = *owner;
        std::vector<game::BombTrigger*> bombs;
        for (engine::GameObject* o : e.find("Stage")->children())
            if (auto* b = o->getComponent<game::BombTrigger>()) bombs.push_back(b);
        ASSERT_FALSE(bombs.empty()) << "level " << level;
        engine::GameObject& racer = testing_world::tagged(e, "Racer", "enemy");
        for (game::BombTrigger* bomb : bombs) {
            const std::string name =
                "level " + std::to_string(level) + " " + bomb->gameObject().name();
            std::vector<engine::Rigidbody*> pieces;
            bodiesBelow(bomb->gameObject(), pieces);
            ASSERT_GE(pieces.size(), 5u) << name;
            // Lifted a unit off the water first, so that every piece has room to fall.
            bomb->gameObject().setPosition(bomb->gameObject().position() + engine::Vec3(0, 1, 0));
            testing_world::runFor(e, 0.1);
            std::vector<float> before;
            for (engine::Rigidbody* p : pieces) {
                EXPECT_TRUE(p->kinematic()) << name << ": stands still until set off";
                before.push_back(p->gameObject().position().y);
            }
            bomb->onTriggerEnter(testing_world::touching(racer));
            testing_world::runFor(e, 0.5);
            for (size_t i = 0; i < pieces.size(); ++i) {
                const std::string piece = name + " " + pieces[i]->gameObject().name();
                EXPECT_FALSE(pieces[i]->kinematic()) << piece;
                EXPECT_GT(before[i] - pieces[i]->gameObject().position().y, 0.5f) << piece;
            }
        }
    }
}

}  // namespace
