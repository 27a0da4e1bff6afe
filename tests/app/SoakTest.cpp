// Races back to back in one process, on every level there is, won and lost: no error is
// logged, and the start screen of a level holds the same live objects, routines and physics
// bodies each time that level comes round on a fresh stage load. SWELL_SOAK_RACES sets the
// number of races: the suite runs a short soak, CI a long one under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "app/Autopilot.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "game/StartGame.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kShortSoak = 12;
// Every third race is lost on purpose (sunk as it starts); the pilot drives the others.
constexpr int kLoseEvery = 3;
// A race the pilot has not won by then is carried to the line, so that every level comes round.
constexpr double kCarryAfter = 120.0;
// The census waits this many frames after a stage comes alive: the pilot reads the start
// screen for longer than that before it presses start.
constexpr int kCensusDelay = 10;

int soakRaces() {
    const char* v = std::getenv("SWELL_SOAK_RACES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : kShortSoak;
}

struct Census {
    size_t objects = 0;
    int routines = 0;
    int bodies = 0;
    bool operator==(const Census&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Census& c) {
    return out << c.objects << " objects, " << c.routines << " routines, " << c.bodies << " bodies";
}

Census census(engine::Engine& e) {
    return {e.objectCount(), e.routines().runningCount(),
            engine::physics(e).collisionObjectCount()};
}

engine::SceneHandle loadedStage(engine::Engine& e) {
    const engine::SceneManager& scenes = engine::sceneManager(e);
    for (int i = 0; i < scenes.sceneCount(); ++i)
        if (scenes.sceneAt(i).name.rfind("level-", 0) == 0) return scenes.sceneAt(i);
    return {};
}

}  // namespace

TEST(Soak, RacesBackToBackLeaveEachLevelsStartScreenAsItWas) {
    const int races = soakRaces();
    const auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" / "soak";
    std::filesystem::remove_all(dir);
    engine::EngineOptions options;
    options.dataDir = dir;
    options.consoleLevel = engine::LogLevel::Error;
    auto session = game::startGame(options, SWELL_SOURCE_ASSETS, 1);
    ASSERT_TRUE(session);
    engine::Engine& e = *session;
    game::SurfingPlay& play = *game::SurfingPlay::Instance;

    std::set<int> levelsThatExist;
    for (int level = 1; level <= 5; ++level)
        if (engine::sceneManager(e).sceneExists("level-" + std::to_string(level)))
            levelsThatExist.insert(level);

    swell::Autopilot pilot;
    std::map<int, Census> firstCensus;
    std::map<int, int> loads;
    int started = 0, ended = 0, wins = 0, losses = 0;
    double raceStart = 0.0;
    engine::SceneId lastStage = -1;
    std::uint64_t censusFrame = 0;
    const double backstop = races * (kCarryAfter + 30.0);

    while (play.races().ended < races) {
        pilot.beforeFrame(e);
        e.frame(kFrame);
        const double now = e.time().time;
        ASSERT_LT(now, backstop) << "the races never ended";
        game::Hero* player = play.Player.get();
        ASSERT_NE(player, nullptr);

        const auto& tally = play.races();
        if (tally.started > started) {
            started = tally.started;
            raceStart = now;
            if (started % kLoseEvery == 0) {
                engine::Vec3 p = player->gameObject().position();
                player->gameObject().setPosition({p.x, -20.0f, p.z});
            }
        }
        if (play.IsGameStart && now - raceStart > kCarryAfter)
            if (engine::GameObject* finish = e.find("Stage/Finishline")) {
                const engine::Vec3 p = player->gameObject().position();
                player->gameObject().setPosition({0.0f, p.y, finish->position().z - 2.0f});
                raceStart = now;
            }
        if (tally.ended > ended) {
            ended = tally.ended;
            (tally.finished ? wins : losses)++;
        }

        // A fresh stage load: take the census a few frames on, on the start screen.
        const engine::SceneHandle stage = loadedStage(e);
        if (stage.valid() && stage.id != lastStage) {
            lastStage = stage.id;
            censusFrame = e.time().frameCount + kCensusDelay;
        }
        if (censusFrame != 0 && e.time().frameCount == censusFrame) {
            censusFrame = 0;
            ASSERT_FALSE(play.IsGameStart);
            ASSERT_TRUE(play.NameField && play.NameField->gameObject().activeInHierarchy());
            const int level = play.Level();
            const Census now = census(e);
            ++loads[level];
            const auto first = firstCensus.emplace(level, now).first;
            EXPECT_EQ(now, first->second) << "level " << level << ", load " << loads[level];
        }
    }

    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0);
    EXPECT_GT(wins, 0);
    EXPECT_GT(losses, 0);
    if (wins >= static_cast<int>(levelsThatExist.size())) {
        std::set<int> visited;
        for (const auto& [level, n] : loads) visited.insert(level);
        EXPECT_EQ(visited, levelsThatExist);
    }
    std::cout << races << " races: " << wins << " won, " << losses
              << " lost; stage loads per level:";
    for (const auto& [level, n] : loads) std::cout << " " << level << "x" << n;
    std::cout << "\n";
}
