// Frame times: the real clock's gaps clamped, a fixed step, or a script's, and none while held.
#include "engine/frontend/FrameClock.h"

#include <algorithm>

namespace engine {

float FrameClock::next(double now, double gameTime) {
    // The first frame has no gap to measure; it lasts what a fixed one does.
    const float real = mHaveLast ? float(now - mLast) : kFixedStep;
    mLast = now;
    mHaveLast = true;
    if (mHeld) return 0.0f;
    const float paced = mPace == Pace::Fixed ? kFixedStep : std::clamp(real, 0.0f, mMaxFrameTime);
    return mSource ? mSource(gameTime, paced) : paced;
}

}  // namespace engine
