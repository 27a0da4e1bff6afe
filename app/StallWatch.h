// The bound on a piloted headless race: one in which the player has got no farther for 30 s of
// game time will never end by itself, so the run ends it, as unfinished, with one warning.
#pragma once

#include <cstdint>

namespace engine {
class Engine;
}

namespace swell {

class StallWatch {
public:
    static constexpr double kPatience = 30.0;  // seconds of game time without progress
    static constexpr float kProgress = 1.0f;   // units along the course that count as progress

    // Call after every frame with whether a race is under way; true once the race has stalled.
    bool stalled(engine::Engine& e, bool racing, std::uint64_t seed);

private:
    bool mWatching = false;
    float mFarthest = 0.0f;
    double mSince = 0.0;
};

}  // namespace swell
