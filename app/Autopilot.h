// A pilot that plays like a person with one finger: presses start, holds the finger, steers away
// from what lies ahead, and presses next or retry on the end screens.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Engine;
}
namespace game {
class Hero;
}

namespace swell {

class Autopilot {
public:
    // Call before every frame; it only queues pointer events and button clicks.
    void beforeFrame(engine::Engine& e);
    int buttonsPressed() const { return mPresses; }

private:
    enum class Screen { Start, Countdown, Racing, Result, Continue };
    Screen look() const;
    void steer(engine::Engine& e);
    // In the air: hold or lift the finger so that the landing comes within 90 degrees.
    void fly(engine::Engine& e, const game::Hero& hero);
    void press(engine::Engine& e, const engine::Vec2& at);
    void lift(engine::Engine& e);

    Screen mScreen = Screen::Countdown;
    double mScreenSince = 0.0;
    bool mClicked = false;
    bool mFingerDown = false;
    engine::Vec2 mFinger{540.0f, 1400.0f};
    float mTargetX = 0.0f;
    int mPresses = 0;
};

}  // namespace swell
