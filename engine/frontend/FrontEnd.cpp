// The frames of a run: clocked, prepared, held.
#include "engine/frontend/FrontEnd.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace engine {

FrontEnd::FrontEnd(Engine& engine, FrameClock clock)
    : mEngine(engine), mClock(std::move(clock)), mInput(engine), mPointers(mInput) {}

void FrontEnd::setHeld(bool held) {
    if (held == mHeld) return;
    mHeld = held;
    if (auto* audio = mEngine.findModule<AudioSystem>()) audio->setPaused(held);
    if (held) mPointers.releaseAll();
    // A player who comes back finds the game paused where it was (on its pause card), not
    // running on.
    if (held) mEngine.requestPause(true);
    if (!held) mClock.restart();
}

bool FrontEnd::frame(double now) {
    if (mHeld) return false;
    const float dt = mClock.next(now, mEngine.time().time);
    if (mBeforeFrame) mBeforeFrame(dt);
    mEngine.frame(dt);
    return true;
}

}  // namespace engine
