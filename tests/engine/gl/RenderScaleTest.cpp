// The render scale's choice on made-up frame times: a frame costs a fixed part plus a part that
// grows with the world's pixels (the scale squared), and the load on that part rises, falls or
// spikes. The chooser must keep frames within the budget, follow the load both ways, and never
// go back and forth on a steady load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/gl/RenderScale.h"

namespace {

using engine::gl::RenderScaleChooser;

constexpr double kBudget = 1000.0 / 60.0;
constexpr double kFixedMs = 2.0;  // interface, copy, simulation: the same at every scale

// Deterministic jitter of +-8 %, as frames of a steady scene have.
struct Jitter {
    std::uint32_t state = 12345;
    double operator()() {
        state = state * 1664525u + 1013904223u;
        return 0.92 + 0.16 * double(state >> 8) / double(1u << 24);
    }
};

struct Ride {
    std::vector<float> scales;  // the scale each frame was drawn at
    std::vector<double> ms;     // its time
    int changes = 0;
    int reversals = 0;  // a step down after a step up, or up after down
    double overShare(double limit, std::size_t from = 0) const {
        int over = 0;
        for (std::size_t i = from; i < ms.size(); ++i) over += ms[i] > limit;
        return double(over) / double(ms.size() - from);
    }
};

// `load(frame)`: milliseconds the world would take at scale 1.0 on that frame.
Ride ride(int frames, const std::function<double(int)>& load) {
    RenderScaleChooser chooser;
    Jitter jitter;
    Ride r;
    float scale = chooser.scale();
    int lastDirection = 0;
    for (int f = 0; f < frames; ++f) {
        const double ms = (kFixedMs + load(f) * scale * scale) * jitter();
        r.scales.push_back(scale);
        r.ms.push_back(ms);
        const float next = chooser.addFrame(ms);
        if (next != scale) {
            const int direction = next > scale ? 1 : -1;
            if (lastDirection != 0 && direction != lastDirection) ++r.reversals;
            lastDirection = direction;
            ++r.changes;
        }
        scale = next;
    }
    return r;
}

TEST(RenderScale, RisingLoadStepsDownAndKeepsTheBudget) {
    // From an easy 8 ms to 40 ms of world at full scale (a phone-sized screen on a slow
    // rasteriser), over 20 s.
    const Ride r = ride(1200, [](int f) { return 8.0 + 32.0 * std::min(1.0, f / 1000.0); });
    EXPECT_EQ(r.reversals, 0);
    EXPECT_LT(r.scales.back(), 0.75f);
    EXPECT_GE(r.scales.back(), 0.5f);
    EXPECT_LE(r.overShare(kBudget), 0.05) << "frames over the budget while the load rose";
    EXPECT_LE(r.changes, 12);
}

TEST(RenderScale, FallingLoadStepsBackUpToFullScale) {
    const Ride r = ride(2400, [](int f) { return 40.0 - 32.0 * std::min(1.0, f / 1000.0); });
    // It first has to get down from 1.0 to where 40 ms of world fits; from there only up.
    std::size_t lowest = 0;
    for (std::size_t i = 0; i < r.scales.size(); ++i)
        if (r.scales[i] < r.scales[lowest]) lowest = i;
    for (std::size_t i = lowest + 1; i < r.scales.size(); ++i)
        ASSERT_GE(r.scales[i], r.scales[i - 1]) << "stepped down again at frame " << i;
    EXPECT_FLOAT_EQ(r.scales.back(), 1.0f);
    EXPECT_LE(r.overShare(kBudget, 60), 0.02);
}

TEST(RenderScale, ASpikeMovesNothing) {
    // 10 ms frames with a stall of three 60 ms frames every 100 frames (a save, a compile).
    const Ride r = ride(1000, [](int f) { return f % 100 < 3 ? 60.0 : 8.0; });
    EXPECT_EQ(r.changes, 0);
    EXPECT_FLOAT_EQ(r.scales.back(), 1.0f);
}

TEST(RenderScale, SteadyLoadsSettleWithoutFlicker) {
    // Every steady load, including those right at the edges of a step, for a minute.
    for (double load = 4.0; load <= 80.0; load += 1.5) {
        const Ride r = ride(3600, [load](int) { return load; });
        EXPECT_EQ(r.reversals, 0) << "load " << load;
        // Settled within a few seconds: no change in the last 50 s.
        for (std::size_t i = 600; i < r.scales.size(); ++i)
            ASSERT_EQ(r.scales[i], r.scales[600]) << "load " << load << " frame " << i;
        const float s = r.scales.back();
        if (s > 0.5f) {
            EXPECT_LE(r.overShare(kBudget, 600), 0.0) << "load " << load;
        }
        if (s < 1.0f) {
            // One step larger would not have kept the budget comfortably.
            const double bigger = kFixedMs + load * (s + 0.05) * (s + 0.05);
            EXPECT_GT(bigger, 0.6 * kBudget) << "load " << load << " left at " << s;
        }
    }
}

TEST(RenderScale, ScalesAreClampedAndTimesThatAreNoTimesIgnored) {
    EXPECT_FLOAT_EQ(engine::gl::clampRenderScale(0.1f), 0.5f);
    EXPECT_FLOAT_EQ(engine::gl::clampRenderScale(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(engine::gl::clampRenderScale(0.8f), 0.8f);
    EXPECT_FLOAT_EQ(engine::gl::clampRenderScale(std::nanf("")), 1.0f);
    // A start between steps is taken down to the step below it.
    EXPECT_FLOAT_EQ(RenderScaleChooser({}, 0.73f).scale(), 0.7f);
    EXPECT_FLOAT_EQ(RenderScaleChooser({}, 0.2f).scale(), 0.5f);
    RenderScaleChooser chooser;
    for (int i = 0; i < 200; ++i) chooser.addFrame(std::nan(""));
    for (int i = 0; i < 200; ++i) chooser.addFrame(-5.0);
    EXPECT_EQ(chooser.changes(), 0);
}

}  // namespace
