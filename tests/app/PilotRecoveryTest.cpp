// The pilot never stops: it rights a capsized surfer as a person would, and a piloted headless
// race that cannot go on any more ends, unfinished, with one warning saying where.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/RunDirector.h"
#include "engine/core/Engine.h"
#include "engine/frontend/FrameClock.h"
#include "engine/physics/Rigidbody.h"
#include "game/StartGame.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace {

constexpr std::uint64_t kSeed = 4;

struct PilotedRun {
    swell::RunSettings settings;
    nlohmann::json report;
    std::unique_ptr<engine::Engine> engine;

    explicit PilotedRun(const std::string& name, bool endStalls) {
        const auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        settings.engine.dataDir = dir;
        settings.engine.consoleLevel = engine::LogLevel::Error;
        settings.engine.captureLog = true;
        settings.engine.seed = kSeed;
        settings.assetsRoot = SWELL_SOURCE_ASSETS;
        settings.autoplay = true;
        settings.races = 1;
        settings.maxSeconds = 90.0;
        settings.endStalledRaces = endStalls;
    }

    // The headless loop, with `meddle` called after every frame of the race.
    void run(const std::function<void(engine::Engine&, game::Hero&, double raceTime)>& meddle) {
        swell::RunDirector director(settings);
        std::string error;
        ASSERT_TRUE(director.prepare(error)) << error;
        engine = game::startGame(settings.engine, settings.assetsRoot, 1);
        ASSERT_TRUE(engine);
        engine::Engine& e = *engine;
        director.start(e);
        double raceStart = -1.0;
        do {
            director.beforeFrame(e, engine::FrameClock::kFixedStep);
            e.frame(engine::FrameClock::kFixedStep);
            game::SurfingPlay* play = game::SurfingPlay::Instance.get();
            if (play && play->IsGameStart && play->Player) {
                if (raceStart < 0.0) raceStart = e.time().time;
                meddle(e, *play->Player, e.time().time - raceStart);
            }
        } while (!director.afterFrame(e));
        director.finish(e, &report);
    }

    const nlohmann::json& race() const { return report["races"][0]; }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& line : engine->log().captured())
            if (line.level == engine::LogLevel::Warning) out.push_back(line.text);
        return out;
    }
};

// Four seconds into the race the surfer is turned over onto its back on the water, with the
// pilot's finger still down: it lifts, presses again, and finishes the race. (The robots ride
// close enough behind that the stop costs the win.)
TEST(Pilot, RightsACapsizedSurferAndFinishes) {
    PilotedRun r("pilot-capsized", true);
    bool turned = false;
    r.run([&](engine::Engine&, game::Hero& hero, double t) {
        if (turned || t < 4.0 || hero.inFlight()) return;
        engine::GameObject& g = hero.gameObject();
        g.setRotation(engine::quatFromEuler({180.0f, 0.0f, 0.0f}));
        g.setPosition({g.position().x, 0.6f, g.position().z});
        if (auto* body = hero.Board.get()) body->setVelocity(engine::Vec3(0.0f));
        turned = true;
    });
    ASSERT_TRUE(turned);
    EXPECT_EQ(r.race()["outcome"], "success");
    EXPECT_TRUE(r.race()["racers"][r.race()["player"]["place"].get<int>() - 1]["finished"]);
    EXPECT_TRUE(r.warnings().empty());
}

// The player's surfer is held in place from the sixth second on: the race ends 30 s of game
// time later as unfinished, with one warning naming the level, the seed and the position.
// Without the bound (scripted and windowed runs) it goes on until the run's own limit.
TEST(Pilot, AStalledHeadlessRaceEndsUnfinishedWithOneWarning) {
    const auto hold = [](engine::Engine&, game::Hero& hero, double t) {
        if (t < 6.0) return;
        engine::GameObject& g = hero.gameObject();
        g.setPosition({0.0f, g.position().y, 150.0f});
        if (auto* body = hero.Board.get()) body->setVelocity(engine::Vec3(0.0f));
    };
    PilotedRun bounded("pilot-stalled", true);
    bounded.run(hold);
    EXPECT_EQ(bounded.race()["outcome"], "unfinished");
    const double seconds = bounded.race()["seconds"].get<double>();
    EXPECT_GT(seconds, 6.0 + 30.0 - 0.1);
    EXPECT_LT(seconds, 6.0 + 30.0 + 1.0);
    const auto warnings = bounded.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("level 1"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("seed " + std::to_string(kSeed)), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("z 150.00"), std::string::npos) << warnings[0];

    PilotedRun unbounded("pilot-stalled-on", false);
    unbounded.run(hold);
    EXPECT_EQ(unbounded.race()["outcome"], "unfinished");
    EXPECT_NEAR(unbounded.report["game_seconds"].get<double>(), 90.0, 0.05);
    EXPECT_TRUE(unbounded.warnings().empty());
}

}  // namespace
