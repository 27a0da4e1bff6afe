/*
 * Adds up wall time between glFinish calls under the name given at the end of each stretch;
 * start() must come first, or the first mark counts from the clock's epoch.
 */
#include "engine/gl/PassClock.h"

#include "engine/gl/Gl.h"

namespace engine::gl {

void PassClock::start() {
    glFinish();
    mLast = Clock::now();
}

void PassClock::mark(std::string_view name) {
    glFinish();
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mLast).count();
    mLast = now;
    for (auto& [n, total] : mTotals)
        if (n == name) {
            total += ms;
            return;
        }
    mTotals.emplace_back(std::string(name), ms);
}

}  // namespace engine::gl
