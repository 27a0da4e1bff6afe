// Watches the races of a run and writes the run's report.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/surfer/Hero.h"

namespace engine {
class Engine;
}

namespace swell {

class RaceRecorder {
public:
    // Call after every frame.
    void afterFrame(engine::Engine& e);
    int endedRaces() const { return mEnded; }
    bool racing() const { return mRacing; }
    nlohmann::json report(engine::Engine& e) const;

private:
    // One racer as the race left it: where and how fast it was when it finished, or when the
    // race ended, and what its driving had done by then.
    struct Racer {
        engine::Ref<game::Hero> hero;
        std::string object;
        std::string name;
        bool player = false;
        std::optional<double> finishSeconds;
        engine::Vec3 position{0.0f};
        float speed = 0.0f;
        game::Hero::DrivingTally atStart, atEnd;
        game::RaceStats stats;
    };
    struct Race {
        int level = 0;
        std::string outcome = "unfinished";
        double start = 0.0;
        double seconds = 0.0;
        std::vector<Racer> field;
        std::vector<std::string> order;  // racers' object names, as the result screen lists them
        nlohmann::json flights = nlohmann::json::array();  // the player's, one a take-off
        int bombsAtStart = 0;  // the controller's count of burst bombs when the race began
        int bombsBurst = 0;    // bombs that let go of their pieces in this race
    };
    // Follows the player's flights: where each began, how long it lasted, how it came down.
    void watchFlight(Race& race, double now, float step);
    void begin(Race& race, double now);
    // Follows every racer still on the course up to `now`; `running` is false in the frame the
    // race ended, when the robots have already been put back on the grid.
    static void follow(Race& race, double now, bool running);
    static std::vector<std::string> finishingOrder(const Race& race);
    static nlohmann::json describe(const Race& race);

    std::vector<Race> mRaces;
    bool mRacing = false;
    int mStarted = 0;  // of the controller's races, those seen so far
    bool mWasFlying = false;
    double mTakeOffAt = 0.0;
    int mEnded = 0;
};

}  // namespace swell
