// The flight plan: every plan weighed at its own landing, the landings flown once a frame.
#include "app/FlightPlan.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <limits>
#include <vector>

namespace swell {

namespace {
constexpr float kEase = 0.04f;   // of the way to the top, a held step
constexpr float kDecay = 0.98f;  // of the rate kept, a lifted step
}  // namespace

float nextRate(float rate, float top, bool held) {
    return held ? rate + (top - rate) * kEase : rate * kDecay;
}

float spinAfter(float rate, float top, int holdSteps, int steps) {
    float spin = 0.0f;
    for (int i = 0; i < steps; ++i) {
        rate = nextRate(rate, top, i < holdSteps);
        spin += rate;
    }
    return spin;
}

float offCourse(float pitch) {
    float a = std::fmod(pitch, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a > 180.0f ? 360.0f - a : a;
}

int planHoldStepsEach(const FlightState& f, const std::vector<int>& landsAt) {
    std::vector<float> spins(landsAt.size());
    for (size_t m = 0; m < landsAt.size(); ++m) {
        const int steps = std::max(0, landsAt[m]);
        spins[m] = spinAfter(f.rate, f.top, std::min(static_cast<int>(m), steps), steps);
    }
    return planHoldStepsEach(f, landsAt, spins);
}

int planHoldStepsEach(const FlightState& f, const std::vector<int>& landsAt,
                      const std::vector<float>& spins) {
    const size_t plans = landsAt.size();
    std::vector<float> angles(plans);
    std::vector<int> turns(plans);
    int bestTurns = -1;
    for (size_t m = 0; m < plans; ++m) {
        const int steps = std::max(0, landsAt[m]);
        const float spin = spins[m];
        angles[m] = offCourse(f.pitch + spin);
        const bool showOff = std::max(0, f.flown) + steps >= kFlipFlightSteps;
        turns[m] = showOff ? static_cast<int>((f.flightSpin + spin) / 360.0f) : 0;
        if (angles[m] <= kComfortableLanding) bestTurns = std::max(bestTurns, turns[m]);
    }
    int best = 0;
    float bestAngle = std::numeric_limits<float>::infinity();
    for (size_t m = 0; m < plans; ++m) {
        const bool chosen =
            bestTurns < 0 || (angles[m] <= kComfortableLanding && turns[m] == bestTurns);
        if (chosen && angles[m] < bestAngle) {
            best = static_cast<int>(m);
            bestAngle = angles[m];
        }
    }
    return best;
}

namespace {

// How far below its middle bottom a corner of the board reaches at `pitch` degrees.
float reachBelow(float pitch) {
    const float a = glm::radians(pitch);
    return 1.2f * std::fabs(std::sin(a)) - std::min(0.0f, 0.6f * std::cos(a));
}
// No pitch brings a corner lower than 1.2 + 0.6 (with a rounding to spare): above this the
// board cannot meet the water, whatever it is turned to.
constexpr float kMostReach = 1.81f;

bool meetsWater(float height, float pitch) {
    return height <= kMostReach && height - reachBelow(pitch) <= 0.0f;
}

}  // namespace

const std::vector<int>& FlightLandings::plan(float y, float vy, float pitch, float rate, float top,
                                             const Fall& fall) {
    mHeight.assign(1, y);
    mHeldRate.assign(1, rate);
    mHeldPitch.assign(1, pitch);
    mHeldSpin.assign(1, 0.0f);
    float spin = 0.0f;
    int heldLands = kLongest;
    // Held all the way, up to the first step at or below the water's top: every plan has met
    // the water by then, a level board too.
    for (int step = 1; step < kLongest; ++step) {
        rate = nextRate(rate, top, true);
        pitch += rate;
        spin += rate;
        vy = (vy - fall.g * fall.dt) * fall.keep;
        y += vy * fall.dt;
        mHeight.push_back(y);
        mHeldRate.push_back(rate);
        mHeldPitch.push_back(pitch);
        mHeldSpin.push_back(spin);
        if (heldLands == kLongest && meetsWater(y, pitch)) heldLands = step;
        if (y <= 0.0f) break;
    }
    const int flown = static_cast<int>(mHeight.size());
    mLandsAt.clear();
    mSpins.clear();
    for (int m = 0; m < kLongest; ++m) {
        int lands = heldLands;
        float turned = mHeldSpin[static_cast<std::size_t>(std::min(heldLands, flown - 1))];
        if (m < heldLands) {
            // Held m steps, which did not land it, then lifted.
            lands = kLongest;
            const auto held = static_cast<std::size_t>(std::min(m, flown - 1));
            float r = mHeldRate[held], p = mHeldPitch[held];
            turned = mHeldSpin[held];
            for (int step = m + 1; step < flown; ++step) {
                r = nextRate(r, top, false);
                p += r;
                turned += r;
                if (meetsWater(mHeight[static_cast<std::size_t>(step)], p)) {
                    lands = step;
                    break;
                }
            }
        }
        mLandsAt.push_back(lands);
        mSpins.push_back(turned);
        if (m >= lands) break;
    }
    return mLandsAt;
}

}  // namespace swell
