// The game's one seeded random generator.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : mGen(seed) {}
    void seed(std::uint64_t s) { mGen.seed(s); }
    // Uniform integer in [lo, hi); lo when the range is empty.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        std::uniform_int_distribution<int> d(lo, hi - 1);
        return d(mGen);
    }
    // Uniform float in [lo, hi], both ends included.
    float range(float lo, float hi) {
        const std::uint32_t u = static_cast<std::uint32_t>(mGen() & 0xffffffffu);
        const double t = static_cast<double>(u) / 4294967295.0;
        return static_cast<float>(lo + (hi - lo) * t);
    }

private:
    std::mt19937_64 mGen;
};

}  // namespace engine
