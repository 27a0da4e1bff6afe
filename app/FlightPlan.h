// The pilot's flight plan: of every plan "hold the finger for m more physics steps, then lift"
// (m = 0 .. the steps left), the one it takes. The plans are weighed on the spin each would
// give, as the flight laws compute it step by step in float; picking from those values is the
// pilot's decision, and every plan is judged on exactly those values.
#pragma once

#include <vector>

namespace swell {

struct FlightState {
    float pitch = 0.0f;       // nose-up pitch from the course direction, degrees
    float rate = 0.0f;        // spin rate now, degrees a step
    float top = 0.0f;         // the rate the held finger eases towards
    float flightSpin = 0.0f;  // spin of this flight so far, degrees
    int steps = 0;            // physics steps until the board meets the water
    int flown = 0;            // physics steps flown since the take-off
};

// Degrees off the course that the pilot is glad to land at; 90 is a crash.
constexpr float kComfortableLanding = 50.0f;
// A flight at least this many physics steps long, from take-off to landing, is worth a flip:
// the next one can still be landed, however fast the spin has got.
constexpr int kFlipFlightSteps = 40;

// The flight laws, per physics step: the spin rate eases towards its top by 4 % a step with the
// finger down and loses 2 % a step with it up; the surfer turns nose up by the new rate.
float nextRate(float rate, float top, bool held);
float spinAfter(float rate, float top, int holdSteps, int steps);
// How far a pitch is from the course direction, 0 to 180 degrees.
float offCourse(float pitch);

// How many more steps to hold, when each plan meets the water at a step of its own: how a plan
// turns the board decides when a corner of it comes down (a board on end reaches 1.2 lower than
// a level one). Plan m holds min(m, landsAt[m]) steps and lands landsAt[m] steps on; f.steps is
// unused. Of the plans that land comfortably, a long flight takes those with the most full turns
// (a person plays for the flips); of those, or of all comfortable ones on a short flight, the one
// that lands closest to straight, the fewest held steps on a tie (the spin rate carries over to
// the next flight). With none comfortable, the one that lands closest to straight.
int planHoldStepsEach(const FlightState& f, const std::vector<int>& landsAt);
// The same, given each plan's spin at its landing (spinAfter of its held and landing steps).
int planHoldStepsEach(const FlightState& f, const std::vector<int>& landsAt,
                      const std::vector<float>& spins);

// How a flight falls: each physics step adds gravity to the board's speed, keeps `keep` of it
// and then moves the board.
struct Fall {
    float g, keep, dt;
};

// The step at which each plan "hold m steps, then lift" lands, for m = 0, 1, ... up to the first
// plan that holds all the way down (holding longer lands the same): the physics step at which
// the board first meets the water's top (y = 0), turning as the plan turns it, each step turning
// it and then moving it. The board is 2.4 long and 0.6 high, its middle bottom at the surfer's
// position: pitched, a corner reaches below that, and a fast spin can bring one down before the
// board is level again. The same numbers as flying each plan from the take-off on in float: the
// fall is the same for every plan and flown once, the plans share their held steps, and a turn
// is only looked at where the board is low enough for a corner to reach the water.
class FlightLandings {
public:
    static constexpr int kLongest = 1000;  // a flight that never lands, in steps
    const std::vector<int>& plan(float y, float vy, float pitch, float rate, float top,
                                 const Fall& fall);
    // Each plan's spin from now to its landing, as spinAfter gives it: the same sums.
    const std::vector<float>& spins() const { return mSpins; }

private:
    std::vector<float> mHeight, mHeldRate, mHeldPitch, mHeldSpin;  // by step, held all the way
    std::vector<int> mLandsAt;                                     // by steps held
    std::vector<float> mSpins;                                     // by steps held
};

}  // namespace swell
