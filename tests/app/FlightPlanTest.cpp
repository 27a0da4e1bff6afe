// The pilot's flight plan picks what weighing every plan step by step picks, for ordinary
// flights and for flights where a plan lands within a few roundings of a boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/FlightPlan.h"

namespace {

using swell::FlightState;

// Every plan simulated in full: of the comfortable ones, those with the most turns on a long
// flight; of those, the first that lands closest to straight; with none comfortable, the first
// closest to straight of all.
int planByTrial(const FlightState& f) {
    const bool showOff = f.flown + f.steps >= swell::kFlipFlightSteps;
    std::vector<float> angles;
    std::vector<int> turns;
    int bestTurns = -1;
    for (int m = 0; m <= f.steps; ++m) {
        const float spin = swell::spinAfter(f.rate, f.top, m, f.steps);
        angles.push_back(swell::offCourse(f.pitch + spin));
        turns.push_back(showOff ? static_cast<int>((f.flightSpin + spin) / 360.0f) : 0);
        if (angles.back() <= swell::kComfortableLanding)
            bestTurns = std::max(bestTurns, turns.back());
    }
    int best = 0;
    float bestAngle = 1e9f;
    for (int m = 0; m <= f.steps; ++m) {
        const bool chosen =
            bestTurns < 0 || (angles[static_cast<size_t>(m)] <= swell::kComfortableLanding &&
                              turns[static_cast<size_t>(m)] == bestTurns);
        if (chosen && angles[static_cast<size_t>(m)] < bestAngle) {
            best = m;
            bestAngle = angles[static_cast<size_t>(m)];
        }
    }
    return best;
}

// The plan taken when every plan meets the water f.steps steps on.
int planLandingTogether(const FlightState& f) {
    const std::vector<int> landsAt(static_cast<size_t>(std::max(0, f.steps)) + 1, f.steps);
    return swell::planHoldStepsEach(f, landsAt);
}

FlightState randomFlight(std::mt19937& rng) {
    std::uniform_real_distribution<float> pitch(-200.0f, 200.0f), rate(0.0f, 20.0f),
        top(5.0f, 25.0f), spin(0.0f, 1500.0f);
    std::uniform_int_distribution<int> steps(0, 160), flown(0, 60);
    return {pitch(rng), rate(rng), top(rng), spin(rng), steps(rng), flown(rng)};
}

TEST(FlightPlan, PicksWhatTryingEveryPlanPicks) {
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const FlightState f = randomFlight(rng);
        ASSERT_EQ(planLandingTogether(f), planByTrial(f))
            << "pitch " << f.pitch << " rate " << f.rate << " top " << f.top << " spin "
            << f.flightSpin << " steps " << f.steps;
    }
}

// Flights built so that one plan's exact landing sits a few float steps from the comfortable
// edge, from a full turn, or ties another plan's angle: where a rounding decides.
TEST(FlightPlan, DecidesAsTrialsDoAtTheEdges) {
    std::mt19937 rng(5);
    for (int i = 0; i < 6000; ++i) {
        FlightState f = randomFlight(rng);
        if (f.steps == 0) f.steps = 1;
        const int m = std::uniform_int_distribution<int>(0, f.steps)(rng);
        const float spin = swell::spinAfter(f.rate, f.top, m, f.steps);
        const int nudge = std::uniform_int_distribution<int>(-3, 3)(rng);
        switch (i % 4) {
            case 0: f.pitch = swell::kComfortableLanding - spin; break;
            case 1: f.pitch = -swell::kComfortableLanding - spin; break;
            case 2: f.flightSpin = 360.0f * static_cast<float>(1 + i % 5) - spin; break;
            case 3: f.pitch = 180.0f - spin; break;  // as far off as can be: many near-ties
        }
        for (int k = 0; k < std::abs(nudge); ++k) {
            float& v = i % 4 == 2 ? f.flightSpin : f.pitch;
            v = std::nextafter(v, nudge > 0 ? 1e9f : -1e9f);
        }
        ASSERT_EQ(planLandingTogether(f), planByTrial(f))
            << "case " << i % 4 << " pitch " << f.pitch << " rate " << f.rate << " top " << f.top
            << " spin " << f.flightSpin << " steps " << f.steps;
    }
}

TEST(FlightPlan, ShortAndLongFlights) {
    struct Case {
        FlightState f;
        int expected;
    };
    // Level with the course and no time to turn: lift at once. Nose a little up on a long
    // flight: hold for the flips.
    const Case cases[] = {
        {{0.0f, 5.0f, 15.0f, 0.0f, 0}, 0},
        {{0.0f, 5.0f, 15.0f, 0.0f, 3}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(planLandingTogether(c.f), c.expected);
    const FlightState longFlight{10.0f, 5.0f, 15.0f, 0.0f, 90};
    EXPECT_GT(planLandingTogether(longFlight), 0);
    EXPECT_EQ(planLandingTogether(longFlight), planByTrial(longFlight));

    // Half way through a long flight, upside down with 34 steps to go: still a flight for a
    // flip, brought down close to straight. (Judged on the steps left alone, it once took the
    // fewest held steps that land comfortably, nose down by 48 degrees, where the nose digs in.)
    const FlightState halfWay{95.43f, 8.006f, 15.0f, 86.9f, 34, 17};
    const int m = planLandingTogether(halfWay);
    const float spin = swell::spinAfter(halfWay.rate, halfWay.top, m, halfWay.steps);
    EXPECT_LT(swell::offCourse(halfWay.pitch + spin), 20.0f);
    EXPECT_EQ(static_cast<int>((halfWay.flightSpin + spin) / 360.0f), 1);
}

// Each plan flown from the take-off on, step by step, as the board falls and turns: the step
// its corner first meets the water.
int landingByTrial(float y, float vy, float pitch, float rate, float top, int hold,
                   const swell::Fall& fall) {
    for (int step = 1; step < swell::FlightLandings::kLongest; ++step) {
        rate = swell::nextRate(rate, top, step <= hold);
        pitch += rate;
        vy = (vy - fall.g * fall.dt) * fall.keep;
        y += vy * fall.dt;
        const float a = pitch * 0.01745329251994329576923690768489f;
        const float reach = 1.2f * std::fabs(std::sin(a)) - std::min(0.0f, 0.6f * std::cos(a));
        if (y - reach <= 0.0f) return step;
    }
    return swell::FlightLandings::kLongest;
}

// Take-offs of every kind (low and high, rising and falling, level and on end, slow and fast
// spins, spins near a corner's reach): each plan lands where flying it alone lands it, and the
// list ends at the first plan held all the way down.
TEST(FlightPlan, LandingsAreEachPlanFlownAlone) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> height(0.0f, 8.0f), climb(-6.0f, 14.0f),
        pitch(-200.0f, 200.0f), rate(0.0f, 14.0f);
    const swell::Fall fall{9.81f, 1.0f - 0.05f / 60.0f, 1.0f / 60.0f};
    swell::FlightLandings landings;
    for (int flight = 0; flight < 2000; ++flight) {
        const float y = flight < 200 ? 1.81f * static_cast<float>(flight) / 200.0f : height(random);
        const float vy = climb(random), p = pitch(random), r = rate(random), top = 15.0f;
        const std::vector<int>& got = landings.plan(y, vy, p, r, top, fall);
        ASSERT_FALSE(got.empty());
        for (std::size_t m = 0; m < got.size(); ++m) {
            ASSERT_EQ(got[m], landingByTrial(y, vy, p, r, top, static_cast<int>(m), fall))
                << "flight " << flight << " plan " << m;
            const int held = std::min(static_cast<int>(m), got[m]);
            ASSERT_EQ(landings.spins()[m], swell::spinAfter(r, top, held, got[m]))
                << "flight " << flight << " plan " << m;
        }
        for (std::size_t m = 0; m + 1 < got.size(); ++m)
            ASSERT_LT(static_cast<int>(m), got[m]) << "flight " << flight << " ends late";
        EXPECT_GE(static_cast<int>(got.size()) - 1, got.back()) << "flight " << flight;
    }
}

}  // namespace
