// Per-game counters of course objects, kept for reports that callers may send.
#pragma once

#include <cstdint>

namespace game {

struct GADataEveryGame {
    std::int32_t track = 0;
    std::int32_t moving_stick = 0;
    std::int32_t stick = 0;
    std::int32_t baffle = 0;
    std::int32_t moving_baffle = 0;
    std::int32_t pad = 0;
    std::int32_t moving_platform = 0;
    std::int32_t platform = 0;
    std::int32_t portal = 0;
    std::int32_t blue_platform = 0;
    std::int32_t sting_stick = 0;
    std::int32_t sting_platform = 0;

    void Reset() { *this = GADataEveryGame{}; }
};

}  // namespace game
