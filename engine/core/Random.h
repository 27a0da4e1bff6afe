// The game's one seeded random generator.
//
// The generator's raw output is fixed by its definition; the standard distributions are not
// (each standard library has its own algorithm), so the draws are computed here from the raw
// 64-bit words. The same seed then gives the same race on every platform and in the browser.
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
        const std::uint64_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo);
        return static_cast<int>(static_cast<std::uint32_t>(lo) +
                                static_cast<std::uint32_t>(below(span)));
    }
    // Uniform float in [lo, hi], both ends included.
    float range(float lo, float hi) {
        const std::uint32_t u = static_cast<std::uint32_t>(mGen() & 0xffffffffu);
        const double t = static_cast<double>(u) / 4294967295.0;
        return static_cast<float>(lo + (hi - lo) * t);
    }

private:
    // Uniform in [0, span), span > 0: the high word of word × span, where a low word under
    // 2^64 mod span would favour some results and draws again. Unbiased, and almost always one
    // word per draw.
    std::uint64_t below(std::uint64_t span) {
        std::uint64_t low = 0;
        std::uint64_t high = multiply(mGen(), span, low);
        if (low < span) {
            const std::uint64_t threshold = (0 - span) % span;
            while (low < threshold) high = multiply(mGen(), span, low);
        }
        return high;
    }
    // The 128-bit product of a and b, as its high word (returned) and low word.
    static std::uint64_t multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& low) {
        const std::uint64_t mask = 0xffffffffu;
        const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
        low = (middle << 32) | (p00 & mask);
        return p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    }

    std::mt19937_64 mGen;
};

}  // namespace engine
