// Frame times of every kind of run: real and clamped, fixed, a script's, held and restarted.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frontend/FrameClock.h"

namespace engine {
namespace {

constexpr float kStep = FrameClock::kFixedStep;

struct ClockCase {
    const char* what;
    FrameClock::Pace pace;
    std::vector<double> now;      // the real clock at each frame
    std::vector<float> expected;  // each frame's time
};

class Paces : public ::testing::TestWithParam<ClockCase> {};

TEST_P(Paces, GiveEachFrameItsTime) {
    const ClockCase& c = GetParam();
    FrameClock clock(c.pace, 0.1f);
    std::vector<float> got;
    for (double now : c.now) got.push_back(clock.next(now, 0.0));
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    FrameClock, Paces,
    ::testing::Values(
        // The first frame has no gap to measure; later gaps are the real time, clamped.
        ClockCase{"real",
                  FrameClock::Pace::Real,
                  {5.0, 5.02, 5.05, 5.5, 5.5, 5.4},
                  {kStep, 0.02f, 0.03f, 0.1f, 0.0f, 0.0f}},
        // However the real frames went, each lasts a fixed step.
        ClockCase{
            "fixed", FrameClock::Pace::Fixed, {0.0, 0.5, 0.51, 3.0}, {kStep, kStep, kStep, kStep}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FrameClock, HoldStopsGameTimeAndTheHeldTimeIsNotMadeUp) {
    FrameClock clock(FrameClock::Pace::Real);
    clock.next(1.0, 0.0);
    EXPECT_FLOAT_EQ(clock.next(1.02, 0.0), 0.02f);
    clock.hold();
    // Frames go on (drawn) while held, lasting nothing however long they take.
    EXPECT_EQ(clock.next(1.04, 0.0), 0.0f);
    EXPECT_EQ(clock.next(9.0, 0.0), 0.0f);
    clock.resume();
    EXPECT_FLOAT_EQ(clock.next(9.03, 0.0), 0.03f);  // from the last held frame, not from 1.02

    FrameClock fixed(FrameClock::Pace::Fixed);
    fixed.hold();
    EXPECT_EQ(fixed.next(0.0, 0.0), 0.0f);
    fixed.resume();
    EXPECT_FLOAT_EQ(fixed.next(0.0, 0.0), kStep);
}

TEST(FrameClock, RestartMeasuresTheNextFrameAfresh) {
    // After frames stopped altogether (a hidden window), the gap is no frame's time.
    FrameClock clock(FrameClock::Pace::Real);
    clock.next(1.0, 0.0);
    clock.restart();
    EXPECT_FLOAT_EQ(clock.next(60.0, 0.0), kStep);
    EXPECT_FLOAT_EQ(clock.next(60.05, 0.0), 0.05f);
}

TEST(FrameClock, ASourceDecidesFromGameTimeAndHearsThePacedTime) {
    // A script's frame times: 0.04 s from game time 1 on, the pace's own time before.
    std::vector<std::pair<double, float>> asked;
    const auto script = [&](double start, float paced) {
        asked.emplace_back(start, paced);
        return start >= 1.0 ? 0.04f : paced;
    };
    for (FrameClock::Pace pace : {FrameClock::Pace::Real, FrameClock::Pace::Fixed}) {
        asked.clear();
        FrameClock clock(pace);
        clock.setSource(script);
        EXPECT_TRUE(clock.repeatable());
        EXPECT_FLOAT_EQ(clock.next(0.0, 0.5), kStep);
        EXPECT_FLOAT_EQ(clock.next(0.3, 1.0), 0.04f);  // the real gap does not matter
        clock.hold();
        EXPECT_EQ(clock.next(0.6, 1.04), 0.0f);  // held: the script is not asked
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].first, 1.0);
        EXPECT_FLOAT_EQ(asked[1].second, pace == FrameClock::Pace::Fixed ? kStep : 0.1f);
    }
    EXPECT_FALSE(FrameClock(FrameClock::Pace::Real).repeatable());
    EXPECT_TRUE(FrameClock(FrameClock::Pace::Fixed).repeatable());
}

}  // namespace
}  // namespace engine
