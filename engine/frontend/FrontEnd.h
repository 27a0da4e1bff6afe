// What every kind of run does around Engine::frame, whatever shows the game: the frame clock,
// the pointers, and holding still while the player cannot see the game. A platform's loop
// decodes its events into pointers(), makes its drawing context, and calls frame().
//
//   FrontEnd front(engine, FrameClock(FrameClock::Pace::Real));
//   front.setBeforeFrame([&](float dt) { director.beforeFrame(engine, dt); });
//   front.pointers().mouseDown(p);
//   front.setHeld(windowMinimised);       // pointers lifted, sound paused, no frames
//   front.frame(secondsOnASteadyClock);   // one Engine::frame of the clock's length
#pragma once

#include <functional>

#include "engine/frontend/FrameClock.h"
#include "engine/frontend/PointerTracker.h"

namespace engine {

class Engine;

class FrontEnd {
public:
    FrontEnd(Engine& engine, FrameClock clock);
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    Engine& engine() { return mEngine; }
    FrameClock& clock() { return mClock; }
    const FrameClock& clock() const { return mClock; }
    PointerTracker& pointers() { return mPointers; }
    // Runs before each Engine::frame(dt), with that frame's dt (replayed input, pilots).
    void setBeforeFrame(std::function<void(float dt)> hook) { mBeforeFrame = std::move(hook); }

    // The player cannot see the game (window minimised or unfocused, page hidden): every
    // pointer goes up, sound pauses and frames stop until it is released; the time in between
    // is no game time.
    void setHeld(bool held);
    bool held() const { return mHeld; }

    // One frame at real time `now` (seconds on a steady clock): the clock's frame time, the
    // before-frame hook, Engine::frame. False, with nothing run, while held.
    bool frame(double now);

private:
    Engine& mEngine;
    FrameClock mClock;
    UiInput mInput;
    PointerTracker mPointers;
    std::function<void(float)> mBeforeFrame;
    bool mHeld = false;
};

}  // namespace engine
