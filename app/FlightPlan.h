// The pilot's flight plan: of every plan "hold the finger for m more physics steps, then lift"
// (m = 0 .. the steps left), the one it takes. The plans are weighed on the spin each would
// give, as the flight laws compute it step by step in float; picking from those values is the
// pilot's decision, and every plan is judged on exactly those values.
#pragma once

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

// How many more steps to hold. Of the plans that land comfortably, a long flight takes those
// with the most full turns (a person plays for the flips); of those, or of all comfortable ones
// on a short flight, the one that lands closest to straight, the fewest held steps on a tie (the
// spin rate carries over to the next flight). With none comfortable, the one that lands closest
// to straight. Each plan's spin is first bounded in closed form, and simulated step by step only
// where the bound cannot settle a comparison, so that a flight costs about its number of steps
// rather than their square, with the same answer.
int planHoldSteps(const FlightState& f);

}  // namespace swell
