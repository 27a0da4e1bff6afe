// A robot's driving on a small course: the look ahead, the lane search and its glide, the
// nudge out of a stall, the escape after a bump, and when each of them stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "GameWorld.h"

using namespace testing_world;
using engine::Vec3;

namespace {

// A robot on open water with the race running, moving along +z at `speed`, and whatever
// obstacles a test lays across its way.
struct RobotCourse : FlatCourse {
    explicit RobotCourse(float x = 0.0f, float speed = 10.0f) : FlatCourse(0.0f, false) {
        hero->gameObject().setPosition({x, hero->gameObject().position().y, 0.0f});
        body->setVelocity({0.0f, 0.0f, speed});
        play->IsGameStart = true;
    }
    // A static obstacle across x0..x1, its front face at z.
    engine::GameObject& obstacle(float x0, float x1, float z, float depth = 1.0f,
                                 const char* tag = "zhangai") {
        engine::GameObject& o = engine->createUnborn("Obstacle", nullptr, -1);
        o.setTag(tag);
        o.setLocalPosition({(x0 + x1) / 2, 0.4f, z + depth / 2});
        o.addComponent<engine::BoxCollider>().setSize({x1 - x0, 1.8f, depth});
        engine->bringToLife(o);
        return o;
    }
    float x() const { return hero->gameObject().position().x; }
    const game::Hero::DrivingTally& tally() const { return hero->driving(); }
    int routines() { return engine->routines().runningCount(); }
    // No push of its own: the robot stands still unless something moves it.
    void stall() {
        hero->MaxForce = hero->MinForce = 0.0f;
        body->setVelocity(Vec3(0.0f));
    }
};

TEST(LaneCandidates, StepByTwoWithinTheBoundsOfEachSide) {
    struct Case {
        float x;
        int side;
        std::vector<float> lanes;
    };
    const Case cases[] = {
        {0.0f, +1, {2.0f, 4.0f, 6.0f, 8.0f}},
        {8.0f, +1, {}},
        {8.0f, -1, {6.0f, 4.0f, 2.0f, 0.0f, -2.0f, -4.0f, -6.0f, -8.0f}},
        {-8.0f, -1, {}},
        // 9.58f lies below 9.58 once widened to double, so it counts on the +x side ...
        {7.58f, +1, {9.58f}},
        // ... while -9.58f is not above -9.58f on the -x side.
        {-7.58f, -1, {}},
        {0.5f, -1, {-1.5f, -3.5f, -5.5f, -7.5f, -9.5f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::laneCandidates(c.x, c.side), c.lanes) << c.x << " side " << c.side;
}

// How often the road search looks ahead, by what it sees: it waits 0.4 s after a clear look
// and 0.2 s after any other, and it moves nobody sideways while the robot makes progress.
TEST(RoadSearch, ProbesAfterFourTenthsWhenClearAndTwoTenthsOtherwise) {
    struct Case {
        const char* what;
        const char* tag;  // of a wall across the course 15 ahead; null: open water
        int probes;       // in 0.9 s
        int searches;
    };
    const Case cases[] = {
        {"open water", nullptr, 3, 0},            // 0, 0.4, 0.8 s
        {"a rival ahead", "enemy", 5, 0},         // 0, 0.2, ... 0.8 s
        {"every lane blocked", "zhangai", 5, 5},  // searched, no glide
    };
    for (const Case& k : cases) {
        RobotCourse c(0.5f, 8.0f);
        if (k.tag) c.obstacle(-11.0f, 11.0f, 15.0f, 1.0f, k.tag);
        c.hero->startSearchRoad();
        runFor(c.e(), 0.9);
        EXPECT_EQ(c.tally().probes, k.probes) << k.what;
        EXPECT_EQ(c.tally().searches, k.searches) << k.what;
        EXPECT_EQ(c.tally().laneChanges, 0) << k.what;
        EXPECT_EQ(c.tally().nudges, 0) << k.what;
        EXPECT_NEAR(c.x(), 0.5f, 1e-3f) << k.what;
    }
}

// Where a robot goes when an obstacle lies ahead of it, by what lies beside it.
TEST(RoadSearch, GlidesToTheFirstClearLaneThePlusSideFirst) {
    struct Case {
        const char* what;
        float x;
        std::vector<std::pair<float, float>> blocked;  // x spans of obstacles 12 ahead
        float lane;
        bool minusSide;
    };
    const Case cases[] = {
        {"+2 is taken though -2 is clear too", 0.0f, {{-0.5f, 0.5f}}, 2.0f, false},
        {"+2 blocked, +4 clear", 0.0f, {{-0.5f, 3.0f}}, 4.0f, false},
        {"at x = 8 the +x side is out of bounds", 8.0f, {{7.0f, 11.0f}}, 6.0f, true},
        {"at x = 8, 6 is blocked too", 8.0f, {{5.0f, 11.0f}}, 4.0f, true},
        {"the -x side only once every +x lane is blocked", -3.0f, {{-4.0f, 11.0f}}, -5.0f, true},
    };
    for (const Case& k : cases) {
        RobotCourse c(k.x, 5.0f);
        for (const auto& [x0, x1] : k.blocked) c.obstacle(x0, x1, 12.0f);
        c.hero->startSearchRoad();
        runFor(c.e(), 0.6);
        EXPECT_NEAR(c.x(), k.lane, 0.1f) << k.what;
        EXPECT_EQ(c.tally().laneChanges, 1) << k.what;
        EXPECT_EQ(c.tally().toMinusX, k.minusSide ? 1 : 0) << k.what;
        EXPECT_EQ(c.tally().edgeSearches, k.x >= 7.58f ? 1 : 0) << k.what;
    }
}

TEST(RoadSearch, AStalledRobotIsNudgedByMinusTwoToPlusOne) {
    RobotCourse c(4.0f);
    c.stall();
    c.hero->startSearchRoad();
    std::set<int> steps;
    float last = c.x();
    int recoveries = 0;
    int sinceRecovery = 100;  // frames
    const double end = c.e().time().time + 7.9;
    while (c.e().time().time < end) {
        c.e().frame(kFrame);
        const float now = c.x();
        // The sidestep of a robot stuck for ten tests, carried out by the next physics step, is
        // no nudge (see the recovery's own tests).
        sinceRecovery = c.tally().recoveries != recoveries ? 0 : sinceRecovery + 1;
        recoveries = c.tally().recoveries;
        if (std::fabs(now - last) > 0.5f && sinceRecovery > 2)
            steps.insert(static_cast<int>(std::lround(now - last)));
        last = now;
    }
    // A nudge comes after a clear probe's 0.4 s wait without progress. The step itself counts
    // as progress at the next test, so at least every other wait ends with one; a nudge of 0
    // moves nothing.
    EXPECT_GE(c.tally().nudges, 9);
    EXPECT_LE(c.tally().nudges, 19);
    EXPECT_EQ(steps, (std::set<int>{-2, -1, 1}));
    EXPECT_GE(c.x(), -10.0f);
}

// Holds its object at one x after every frame, as a robot wedged against the course is held.
struct Pin : engine::Behaviour {
    float x = 0.0f;
    void onAfterFrame() override {
        Vec3 p = gameObject().position();
        p.x = x;
        gameObject().setPosition(p);
    }
};

TEST(RoadSearch, AGlideHeldBackByTheCourseGivesUpAndTheSearchGoesOn) {
    RobotCourse c(0.0f, 5.0f);
    c.hero->MaxForce = c.hero->MinForce = 0.0f;  // coasts at 5 along +z
    c.obstacle(-0.8f, 0.8f, 20.0f);
    c.hero->gameObject().addComponent<Pin>();
    c.hero->startSearchRoad();
    runFor(c.e(), 3.0);
    EXPECT_GE(c.tally().blockedGlides, 2);
    EXPECT_GE(c.tally().searches, 3);
    EXPECT_LT(c.x(), 0.6f);
}

TEST(RoadSearch, ThePlayersSurferNeverSearches) {
    FlatCourse c;  // the player's surfer
    c.play->IsGameStart = true;
    c.hero->startSearchRoad();
    runFor(c.e(), 1.0);
    EXPECT_EQ(c.hero->driving().probes, 0);
    EXPECT_EQ(c.e().routines().runningCount(), 0);
}

TEST(RoadSearch, StopsAtItsNextTestOnceTheRaceHasEnded) {
    RobotCourse c;
    c.hero->startSearchRoad();
    runFor(c.e(), 1.0);
    ASSERT_EQ(c.routines(), 1);
    c.play->IsGameStart = false;
    const int probes = c.tally().probes;
    runFor(c.e(), 0.45);
    EXPECT_EQ(c.routines(), 0);
    EXPECT_EQ(c.tally().probes, probes);
    EXPECT_TRUE(c.hero->gameObject().activeSelf());
}

TEST(RoadSearch, EndsWithTheRobotsDeactivation) {
    RobotCourse c;
    c.obstacle(-0.5f, 0.5f, 30.0f);
    c.hero->startSearchRoad();
    runFor(c.e(), 1.0);
    ASSERT_EQ(c.routines(), 1);
    c.hero->gameObject().setActive(false);
    EXPECT_EQ(c.routines(), 0);
}

// Ten tests in a row without half a unit of way along the course: a robot lying capsized on
// the water is righted, and one stuck upright sidesteps once into the nearest clear lane.
TEST(StuckRobot, ARobotThatLandsNoseUpAndTipsOverIsRightedAndFinishes) {
    RobotCourse c(0.0f, 0.0f);
    c.hero->MaxForce = 14.5f;  // the robot template's push
    c.hero->MinForce = 14.0f;
    c.body->freezeRotationX = false;
    c.body->drag = 0.5f;
    // The template's box, its bottom at the board: upside down, the board rides high.
    auto* box = c.hero->gameObject().getComponent<engine::BoxCollider>();
    box->setSize({1.0f, 0.6f, 2.4f});
    box->setCenter({0.0f, 0.3f, 0.0f});
    c.play->TotalDistance = 60.0f;
    // Dropped nose up past the vertical, as off the lip of a wave: it tips onto its back and
    // lies there facing -z, its board too high above the water to push.
    c.hero->gameObject().setPosition({0.0f, 1.6f, 0.0f});
    c.hero->gameObject().setLocalEulerAngles({-125.0f, 0.0f, 0.0f});
    c.hero->startSearchRoad();
    float worst = 0.0f;
    double rightedAt = -1.0;
    const double start = c.e().time().time;
    while (!c.hero->ReachFinishLine && c.e().time().time < start + 30.0) {
        c.e().frame(kFrame);
        const float turned =
            engine::angleBetween(c.hero->planDir(), c.hero->gameObject().forward());
        worst = std::max(worst, turned);
        if (rightedAt < 0.0 && c.tally().recoveries > 0) rightedAt = c.e().time().time - start;
    }
    EXPECT_GT(worst, 100.0f) << "it never capsized: the fixture shows nothing";
    EXPECT_TRUE(c.hero->ReachFinishLine) << "at z " << c.hero->gameObject().position().z;
    EXPECT_EQ(c.tally().recoveries, 1);
    // Ten tests of 0.2 to 0.4 s each.
    EXPECT_GE(rightedAt, 2.0);
    EXPECT_LE(rightedAt, 4.5);
}

TEST(StuckRobot, AnUprightRobotStuckForTenTestsSidestepsOnceToTheNearestClearLane) {
    struct Case {
        const char* what;
        float x;
        std::vector<std::pair<float, float>> blocked;  // x spans of obstacles 12 ahead
        float lane;
    };
    const Case cases[] = {
        {"open water: +2, the +x side first", 0.0f, {}, 2.0f},
        {"+2 blocked: -2 is nearer than +4", 0.0f, {{1.0f, 3.0f}}, -2.0f},
        {"at the +x edge: the -x side only", 8.0f, {}, 6.0f},
    };
    for (const Case& k : cases) {
        RobotCourse c(k.x);
        c.stall();
        for (const auto& [x0, x1] : k.blocked) c.obstacle(x0, x1, 12.0f, 1.0f, "zhangai");
        // Held where it is, so that its nudges come to nothing; let go for the few frames that
        // carry out a recovery's sidestep, and held where that left it.
        struct Hold : engine::Behaviour {
            float x = 0.0f;
            int seen = 0;
            int loose = 0;  // frames
            const game::Hero* hero = nullptr;
            void onAfterFrame() override {
                if (hero->driving().recoveries != seen) {
                    seen = hero->driving().recoveries;
                    loose = 3;
                }
                if (loose > 0) {
                    --loose;
                    x = gameObject().position().x;
                    return;
                }
                Vec3 p = gameObject().position();
                p.x = x;
                gameObject().setPosition(p);
            }
        };
        auto& hold = c.hero->gameObject().addComponent<Hold>();
        hold.x = k.x;
        hold.hero = c.hero;
        c.hero->startSearchRoad();
        runFor(c.e(), 1.9);
        EXPECT_EQ(c.tally().recoveries, 0) << k.what;
        runFor(c.e(), 2.3);
        EXPECT_EQ(c.tally().recoveries, 1) << k.what;
        EXPECT_NEAR(c.x(), k.lane, 0.05f) << k.what;
    }
}

TEST(ObstacleEscape, TwoBumpsRunTwoEscapesThatEndOnceTheWayIsClear) {
    RobotCourse c(0.0f);
    c.stall();
    engine::GameObject& rock = c.obstacle(-6.0f, 6.0f, 1.5f);
    c.hero->onContactBegin(touching(rock));
    runFor(c.e(), 0.1);
    c.hero->onContactBegin(touching(rock));
    EXPECT_EQ(c.routines(), 2);
    EXPECT_EQ(c.tally().escapes, 2);
    // Both sidestep while the rock is within 3 ahead; once it is gone, both end.
    runFor(c.e(), 0.3);
    EXPECT_NE(c.x(), 0.0f);
    EXPECT_EQ(c.routines(), 2);
    c.e().destroyImmediate(rock);
    runFor(c.e(), 0.45);
    EXPECT_EQ(c.routines(), 0);
}

TEST(ObstacleEscape, NothingWithinThreeAheadEndsItWithoutASidestep) {
    RobotCourse c(0.0f);
    c.stall();
    engine::GameObject& rock = c.obstacle(-0.6f, 0.6f, 4.5f);
    c.hero->onContactBegin(touching(rock));
    runFor(c.e(), 0.5);
    EXPECT_EQ(c.routines(), 0);
    EXPECT_NEAR(c.x(), 0.0f, 1e-3f);
}

}  // namespace
