// The pilot never stops: it rights a capsized surfer as a person would, and a piloted headless
// race that cannot go on any more ends, unfinished, with one warning saying where. And it flies
// and steers as an expert does: whatever spin rate a flight starts with, and on the runs that
// once cost it a race.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/FlightPlan.h"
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

    PilotedRun(const std::string& name, bool endStalls, int level = 1, int races = 1,
               std::uint64_t seed = kSeed) {
        const auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        settings.engine.dataDir = dir;
        settings.engine.consoleLevel = engine::LogLevel::Error;
        settings.engine.captureLog = true;
        settings.engine.seed = seed;
        settings.assetsRoot = SWELL_SOURCE_ASSETS;
        settings.autoplay = true;
        settings.level = level;
        settings.races = races;
        settings.maxSeconds = 90.0 * races;
        settings.endStalledRaces = endStalls;
    }

    // The headless loop, with `meddle` called after every frame of the race.
    void run(const std::function<void(engine::Engine&, game::Hero&, double raceTime)>& meddle) {
        swell::RunDirector director(settings);
        std::string error;
        ASSERT_TRUE(director.prepare(error)) << error;
        engine = game::startGame(settings.engine, settings.assetsRoot, settings.level);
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

// The spin rate is never reset: a flight starts with whatever rate the last one, or the last
// race, left. Whatever it is, the pilot brings the first flight of level 4 down comfortably and
// wins. (A lifted finger only slows the spin by 2 % a step, so a fast start comes down farther
// off than a slow one.) A slow start once came down 80 degrees off: half way through the flight,
// with fewer than 40 steps to go, the plan took it for a short flight and aimed for the edge of
// a comfortable landing, nose down, where the nose digs in.
TEST(Pilot, LandsItsFirstFlightWhateverSpinRateItStartsWith) {
    for (const float rate : {1.0f, 5.0f, 7.4f, 10.0f, 14.0f}) {
        PilotedRun r("pilot-spin-" + std::to_string(static_cast<int>(rate * 10)), true, 4);
        bool set = false;
        r.run([&](engine::Engine&, game::Hero& hero, double) {
            if (set) return;
            hero.RotateSpeed = rate;
            set = true;
        });
        const auto& race = r.race();
        EXPECT_EQ(race["outcome"], "success") << rate;
        EXPECT_EQ(race["player"]["place"], 1) << rate;
        ASSERT_FALSE(race["player_flights"].empty()) << rate;
        EXPECT_LT(race["player_flights"][0]["landing"].get<double>(), swell::kComfortableLanding)
            << rate;
    }
}

// Runs in which the pilot once lost a race. It swerved across a rock at z = 103 of level 4
// towards a clear lane on the far side (level 4 alone, seed 259; level 3 on to 5, seed 163),
// and it ran onto the shore where it narrows on level 5, z = 183, a slope into the water that
// its looks at eye height passed over (level 3 on, seed 292; level 2 on, seed 163, both). And on
// level 3 alone, seed 268, it judged every plan of a flight at the landing step of one: the plan
// it took turned the board a quarter more than foreseen, it came down on end and rode upright
// into the boom at z = 290. From level 1 on, seed 6 (level 2, z = 91), and from level 2 on, seed
// 68 (level 3, z = 70): a robot stopped at a flip board's post sidestepped into its flight. From
// level 1 on, seed 224: a rival in the air beside it at the take-off shoved it (level 3), and
// seed 286: it rode where a beach slopes on under the water and was stranded (level 4).
TEST(Pilot, WinsTheRunsThatOnceCostItARace) {
    struct Case {
        int level, races;
        std::uint64_t seed;
    };
    for (const Case& c :
         {Case{4, 1, 259}, Case{3, 3, 163}, Case{3, 3, 292}, Case{2, 4, 163}, Case{3, 1, 268},
          Case{1, 2, 6}, Case{2, 2, 68}, Case{1, 3, 224}, Case{1, 4, 286}}) {
        const std::string what = "level " + std::to_string(c.level) + " races " +
                                 std::to_string(c.races) + " seed " + std::to_string(c.seed);
        PilotedRun r("pilot-won-" + std::to_string(c.level) + "-" + std::to_string(c.seed), true,
                     c.level, c.races, c.seed);
        r.run([](engine::Engine&, game::Hero&, double) {});
        ASSERT_EQ(r.report["races"].size(), static_cast<size_t>(c.races)) << what;
        for (const auto& race : r.report["races"]) {
            EXPECT_EQ(race["outcome"], "success") << what << " level " << race["level"];
            EXPECT_EQ(race["player"]["place"], 1) << what << " level " << race["level"];
        }
    }
}

}  // namespace
