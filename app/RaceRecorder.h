// Watches the races of a run and writes the run's report.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
    struct Race {
        int level = 0;
        std::string outcome = "unfinished";
        double start = 0.0;
        double seconds = 0.0;
        nlohmann::json order = nlohmann::json::array();
        nlohmann::json player = nlohmann::json::object();
        nlohmann::json racers = nlohmann::json::array();
        nlohmann::json flights = nlohmann::json::array();  // the player's, one a take-off
    };
    // Follows the player's flights: where each began, how long it lasted, how it came down.
    void watchFlight(Race& race, double now, float step);
    // The racers as the game ranks them now, and the player's place among them.
    static void snapshot(Race& race);

    std::vector<Race> mRaces;
    bool mRacing = false;
    int mStarted = 0;  // of the controller's races, those seen so far
    bool mWasFlying = false;
    double mTakeOffAt = 0.0;
    int mEnded = 0;
};

}  // namespace swell
