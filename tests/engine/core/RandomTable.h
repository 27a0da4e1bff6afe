// Seeds and the draws they must give, on every platform: the desktop suite and the browser
// test both check them, so a standard library with other distributions cannot change a race.
#pragma once

#include <cstdint>

namespace random_table {

struct IntRange {
    int lo;
    int hi;
};

// Drawn in this order from each seed: one integer per range, then the two float draws.
inline constexpr IntRange kRanges[] = {
    {0, 2}, {-2, 2}, {-10, 10}, {4, 6}, {0, 7}, {0, 1000000007}, {-2147483647 - 1, 2147483647}};
inline constexpr int kRangeCount = sizeof kRanges / sizeof kRanges[0];

struct Row {
    std::uint64_t seed;
    int ints[kRangeCount];
    float unit;  // range(0, 1)
    float wide;  // range(-3, 5)
};

inline constexpr Row kRows[] = {
    {1, {0, -2, -1, 4, 2, 911358054, -125618635}, 0.109150589f, 0.154831409f},
    {7, {1, 1, -8, 5, 0, 55093158, 1428175325}, 0.559025049f, -1.04891014f},
    {299, {1, -2, 2, 5, 2, 534599753, -873291476}, 0.420520663f, 0.236428916f},
    {123456789, {0, -1, -8, 4, 6, 350854898, -1842089605}, 0.638895929f, 1.67832172f},
};

}  // namespace random_table
