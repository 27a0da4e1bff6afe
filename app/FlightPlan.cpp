// The flight plan: bounds first, step-by-step spins only where a bound leaves a choice open.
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

namespace {

// offCourse of a real angle.
double offCourseExact(double pitch) {
    double a = std::fmod(pitch, 360.0);
    if (a < 0.0) a += 360.0;
    return a > 180.0 ? 360.0 - a : a;
}

// One plan's landing: its off-course angle and full turns, either as the flight laws give them
// (exact) or as a value with a bound on how far those can be from it.
struct Landing {
    double angle = 0.0;
    double angleSlack = 0.0;
    double turns = 0.0;  // (flight spin + spin) / 360, before truncation
    double turnsSlack = 0.0;
    bool exact = false;
    float exactAngle = 0.0f;
    int exactTurns = 0;
};

}  // namespace

int planHoldSteps(const FlightState& f) {
    const int steps = std::max(0, f.steps);
    const bool showOff = std::max(0, f.flown) + steps >= kFlipFlightSteps;

    // Each plan's spin in exact arithmetic: m held steps take the rate r(i+1) = r(i) + (top -
    // r(i)) * ease and add it, then each lifted step keeps `decay` of the rate and adds it, so
    // spin(m) = sum of r(1..m) + r(m) * (decay + decay^2 + ... + decay^(steps-m)).
    const double ease = kEase, decay = kDecay, top = f.top;
    std::vector<double> tail(static_cast<size_t>(steps) + 1);
    double power = 1.0;
    tail[0] = 0.0;
    for (int k = 1; k <= steps; ++k) {
        power *= decay;
        tail[static_cast<size_t>(k)] = tail[static_cast<size_t>(k) - 1] + power;
    }
    // How far the float steps can drift from that: a held step's three roundings and a lifted
    // step's one add at most 2u|R| to the rate (u the float's unit roundoff, R the larger of the
    // rate and the top, which bound every rate), carried on undamped; each sum's rounding adds
    // at most u times the spin, itself at most steps * R. Over the steps: 2 steps^2 u R. Twice
    // that, and the roundings of the pitch's sum, the wrap and the division on top.
    const double u = std::numeric_limits<float>::epsilon() * 0.5;
    const double R = std::max(std::fabs(static_cast<double>(f.rate)), std::fabs(top));
    const double n = steps + 1.0;
    const double spinSlack = 4.0 * n * n * u * R + 1e-9;
    const double angleSlack =
        spinSlack + 2.0 * u * (std::fabs(static_cast<double>(f.pitch)) + n * R + 720.0) + 1e-9;
    const double turnsSlack =
        (spinSlack + 2.0 * u * (std::fabs(static_cast<double>(f.flightSpin)) + n * R)) / 360.0 +
        4.0 * u * ((std::fabs(static_cast<double>(f.flightSpin)) + n * R) / 360.0 + 1.0) + 1e-9;

    std::vector<Landing> plans(static_cast<size_t>(steps) + 1);
    auto settle = [&](int m) -> Landing& {
        Landing& p = plans[static_cast<size_t>(m)];
        if (!p.exact) {
            const float spin = spinAfter(f.rate, f.top, m, steps);
            p.exact = true;
            p.exactAngle = offCourse(f.pitch + spin);
            p.exactTurns = static_cast<int>((f.flightSpin + spin) / 360.0f);
            p.angle = p.exactAngle;
            p.angleSlack = 0.0;
            p.turns = p.exactTurns;
            p.turnsSlack = 0.0;
        }
        return p;
    };

    double rate = f.rate, held = 0.0;
    for (int m = 0; m <= steps; ++m) {
        const double spin = held + rate * tail[static_cast<size_t>(steps - m)];
        Landing& p = plans[static_cast<size_t>(m)];
        p.angle = offCourseExact(f.pitch + spin);
        p.angleSlack = angleSlack;
        p.turns = (f.flightSpin + spin) / 360.0;
        p.turnsSlack = turnsSlack;
        if (!std::isfinite(p.angle) || !std::isfinite(p.turns)) settle(m);
        rate += (top - rate) * ease;
        held += rate;
    }
    // The comfortable plans and their turns, settled exactly where a bound leaves either open.
    std::vector<int> turnsOf(static_cast<size_t>(steps) + 1, -1);  // -1: not comfortable
    int bestTurns = -1;
    for (int m = 0; m <= steps; ++m) {
        Landing* p = &plans[static_cast<size_t>(m)];
        if (p->angle - p->angleSlack > kComfortableLanding) continue;
        if (p->angle + p->angleSlack > kComfortableLanding) {
            p = &settle(m);
            if (p->exactAngle > kComfortableLanding) continue;
        }
        int turns = 0;
        if (showOff) {
            const double lo = p->turns - p->turnsSlack, hi = p->turns + p->turnsSlack;
            // Truncation is monotonic: equal at both ends, equal between.
            if (p->exact || static_cast<int>(lo) != static_cast<int>(hi))
                turns = settle(m).exactTurns;
            else
                turns = static_cast<int>(lo);
        }
        turnsOf[static_cast<size_t>(m)] = turns;
        bestTurns = std::max(bestTurns, turns);
    }
    // The first plan of the smallest angle among `chosen` ones. Only plans whose lowest possible
    // angle is within the best highest possible one can be it; of those, the exact angles
    // decide, and a single one needs none.
    const auto straightest = [&](const auto& chosen) {
        double lowestHigh = std::numeric_limits<double>::infinity();
        for (int m = 0; m <= steps; ++m) {
            const Landing& p = plans[static_cast<size_t>(m)];
            if (chosen(m)) lowestHigh = std::min(lowestHigh, p.angle + p.angleSlack);
        }
        std::vector<int> candidates;
        for (int m = 0; m <= steps; ++m) {
            const Landing& p = plans[static_cast<size_t>(m)];
            if (chosen(m) && p.angle - p.angleSlack <= lowestHigh) candidates.push_back(m);
        }
        if (candidates.size() == 1) return candidates.front();
        int closest = candidates.front();
        float closestAngle = std::numeric_limits<float>::infinity();
        for (int m : candidates) {
            const float angle = settle(m).exactAngle;
            if (angle < closestAngle) {
                closest = m;
                closestAngle = angle;
            }
        }
        return closest;
    };
    if (bestTurns >= 0)
        return straightest([&](int m) { return turnsOf[static_cast<size_t>(m)] == bestTurns; });
    return straightest([](int) { return true; });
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
