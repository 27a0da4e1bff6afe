// Frame and physics clocks of one engine.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0.0f;        // this frame's length
    float fixedDeltaTime = 0.02f;  // one physics step
    double time = 0.0;             // game seconds since the first frame began
    double fixedTime = 0.0;        // game seconds simulated by physics steps
    std::uint64_t frameCount = 0;  // game frames begun so far (paused frames are none)
    std::uint64_t fixedStepCount = 0;
    int maxStepsPerFrame = 8;  // the rest of a long frame is dropped, not simulated
};

}  // namespace engine
