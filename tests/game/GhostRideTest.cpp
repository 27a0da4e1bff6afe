// The best run's ghost: which run it keeps, that it rides that run's path, and bad files.
#include <gtest/gtest.h>

#include <fstream>

#include "ComfortsWorld.h"
#include "game/flow/BestTime.h"
#include "game/flow/GhostRide.h"
#include "game/race/PlayerManager.h"

using namespace testing_world;

namespace {

// One physics step a frame, so that what a test sees after a frame is each step's pose.
constexpr float kStep = 0.02f;
const engine::Vec2 kOnThePad{540.0f, 1500.0f};

game::GhostRide& rideOf(Launch& l) { return *l.e().find("Ghost")->getComponent<game::GhostRide>(); }
engine::GameObject& modelOf(Launch& l) { return *rideOf(l).Model; }

// A race with the finger held, ended at the finish line after `steps` physics steps; the
// player's position after each step, and the ghost model's where it showed.
struct Ride {
    std::vector<engine::Vec3> player;
    std::vector<std::optional<engine::Vec3>> ghost;
};
Ride raceFor(Launch& l, int steps) {
    l.startRace();
    l.ui().pointerDown(0, kOnThePad);
    Ride r;
    for (int i = 0; i < steps; ++i) {
        l.e().frame(kStep);
        r.player.push_back(l.player().gameObject().position());
        engine::GameObject& model = modelOf(l);
        r.ghost.push_back(model.activeSelf() ? std::optional(model.position()) : std::nullopt);
    }
    l.ui().pointerUp(0, kOnThePad);
    l.crossFinishLine();
    EXPECT_TRUE(l.play().races().finished);
    for (int i = 0; i < 5; ++i) l.e().frame(kStep);
    return r;
}

// The same level again from its start screen (the result card's button would move it on).
void toLevelOne(Launch& l) {
    l.play().restartLevel();
    for (int i = 0; i < 30; ++i) l.frame();
}

TEST(Ghost, KeepsTheFasterRunAndRidesItsPathStepForStep) {
    Launch l;
    EXPECT_FALSE(modelOf(l).activeSelf());
    const Ride slow = raceFor(l, 200);
    for (const auto& g : slow.ghost) EXPECT_FALSE(g) << "no ghost before a finished race";
    const game::GhostPath first = rideOf(l).riding();
    ASSERT_EQ(first.level, 1);
    toLevelOne(l);
    const Ride fast = raceFor(l, 150);
    const game::GhostPath best = rideOf(l).riding();
    EXPECT_LT(best.milliseconds, first.milliseconds);
    EXPECT_EQ(best.milliseconds, game::BestTime::storedBest(l.e().settings(), 1))
        << "the ghost is the best time's run";
    // The kept poses are the faster race's: pose k is the player's before step k, that is after
    // step k - 1.
    ASSERT_GE(best.poses.size(), fast.player.size());
    for (size_t k = 1; k < fast.player.size(); ++k)
        EXPECT_LT(glm::distance(best.poses[k].position, fast.player[k - 1]), 1e-4f) << k;

    toLevelOne(l);
    const Ride slower = raceFor(l, 250);
    EXPECT_EQ(rideOf(l).riding().milliseconds, best.milliseconds) << "a slower run keeps it";
    // While racing, the ghost stood on the kept run's pose of each step, and was gone once it
    // had none left.
    for (size_t k = 0; k < slower.ghost.size(); ++k) {
        if (k < best.poses.size()) {
            ASSERT_TRUE(slower.ghost[k]) << k;
            EXPECT_LT(glm::distance(*slower.ghost[k], best.poses[k].position), 1e-4f) << k;
        } else {
            EXPECT_FALSE(slower.ghost[k]) << k;
        }
    }
    // It is no racer: no body, no collider, no place.
    const engine::GameObject& ghost = *l.e().find("Ghost");
    for (const auto& racer : game::PlayerManager::Instance->PlayersRank)
        EXPECT_NE(racer.get(), &ghost);
    for (const auto& racer : game::PlayerManager::Instance->PlayersResult)
        EXPECT_NE(&racer->gameObject(), &ghost);
    EXPECT_EQ(l.warnings(), 0);

    // A second launch rides the kept run from the file.
    Launch again(l.dir);
    again.startRace();
    again.e().frame(kStep);
    EXPECT_EQ(rideOf(again).riding().poses, best.poses);
    EXPECT_TRUE(modelOf(again).activeSelf());
}

TEST(Ghost, TheSwitchOnThePauseCardHidesIt) {
    Launch l;
    raceFor(l, 100);
    toLevelOne(l);
    l.startRace();
    l.e().frame(kStep);
    ASSERT_TRUE(modelOf(l).activeSelf());
    l.ui().keyDown("p");
    l.frame();
    l.ui().keyUp("p");
    ASSERT_TRUE(l.ui().click("GhostButton"));
    l.frame();
    EXPECT_EQ(l.e().settings().getInt("GHOST", 1), 0);
    EXPECT_FALSE(modelOf(l).activeSelf());
    ASSERT_TRUE(l.ui().click("ResumeButton"));
    for (int i = 0; i < 10; ++i) l.e().frame(kStep);
    EXPECT_FALSE(modelOf(l).activeSelf()) << "off stays off";
}

TEST(Ghost, ABadFileIsIgnoredWithOneWarning) {
    game::GhostPath other{2, 1000, {{engine::Vec3(1.0f), engine::Quat(1, 0, 0, 0)}}};
    game::GhostPath mine = other;
    mine.level = 1;
    const std::string whole = game::ghostfile::encode(mine);
    struct Bad {
        const char* what;
        std::string contents;
    };
    const Bad cases[] = {
        {"another level's", game::ghostfile::encode(other)},
        {"truncated", whole.substr(0, whole.size() - 3)},
        {"not a ghost", "hello"},
        {"oversized", std::string(game::ghostfile::kFileLimit + 1, 'x')},
    };
    for (const Bad& bad : cases) {
        Launch l;
        std::ofstream(l.dir / "ghost1.bin", std::ios::binary) << bad.contents;
        l.startRace();
        for (int i = 0; i < 10; ++i) l.e().frame(kStep);
        EXPECT_TRUE(rideOf(l).riding().poses.empty()) << bad.what;
        EXPECT_FALSE(modelOf(l).activeSelf()) << bad.what;
        EXPECT_EQ(l.warnings(), 1) << bad.what;
        // Once: the next race on the level says nothing more.
        l.play().restartLevel();
        for (int i = 0; i < 30; ++i) l.frame();
        l.startRace();
        l.frame();
        EXPECT_EQ(l.warnings(), 1) << bad.what;
    }
}

}  // namespace
