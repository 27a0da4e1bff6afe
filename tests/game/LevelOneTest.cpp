// Level 1 as the robots race it: its obstacles make every part of their driving happen in a
// real race, and no robot is stuck for good.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "game/race/PlayerManager.h"

using namespace testing_world;

namespace {

// What each robot's driving had done when it crossed the line, over races with an idle player.
struct Tallies {
    std::vector<game::Hero::DrivingTally> atFinish;
    int unfinished = 0;
};

Tallies raceLevelOne(std::uint64_t seed) {
    engine::EngineOptions o = quietOptions();
    o.seed = seed;
    auto e = game::startGame(o, SWELL_SOURCE_ASSETS, 1);
    if (!e) throw std::runtime_error("main scene failed to load");
    runFor(*e, 0.1);
    engine::ui(*e).click("StartButton");
    runFor(*e, 4.0);  // countdown
    const auto& robots = game::PlayerManager::Instance->robots();
    std::vector<bool> done(robots.size(), false);
    Tallies t;
    for (double left = 60.0; left > 0.0; left -= kFrame) {
        e->frame(kFrame);
        for (size_t k = 0; k < robots.size(); ++k) {
            game::Hero* h = robots[k]->getComponent<game::Hero>();
            if (done[k] || !h->ReachFinishLine) continue;
            done[k] = true;
            t.atFinish.push_back(h->driving());
        }
        if (t.atFinish.size() == robots.size()) break;
    }
    t.unfinished = static_cast<int>(robots.size() - t.atFinish.size());
    return t;
}

TEST(LevelOne, ItsObstaclesExerciseEveryPartOfTheRobotsDriving) {
    int robots = 0, withSearch = 0, plusLanes = 0, minusLanes = 0, edge = 0, stalled = 0;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        const Tallies t = raceLevelOne(seed);
        EXPECT_EQ(t.unfinished, 0) << "seed " << seed;
        for (const auto& d : t.atFinish) {
            ++robots;
            withSearch += d.searches > 0;
            plusLanes += d.laneChanges - d.toMinusX;
            minusLanes += d.toMinusX;
            edge += d.edgeSearches;
            stalled += d.nudges > 0;
        }
    }
    EXPECT_EQ(robots, 15);
    EXPECT_GT(withSearch, robots / 3);  // robots meet obstacles wherever they start
    EXPECT_GT(plusLanes, 0);            // lanes found on the +x side ...
    EXPECT_GT(minusLanes, 0);           // ... and on the -x side
    EXPECT_GT(edge, 0);                 // searches from x >= 7.58, with no +x lane in the band
    EXPECT_GT(stalled, 0);              // robots that stalled and were nudged
}

}  // namespace
