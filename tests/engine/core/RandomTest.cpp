// The seeded generator: integer draws exclude the upper bound, float draws include both ends,
// and a seed gives the same numbers everywhere.
#include <gtest/gtest.h>

#include <set>

#include "RandomTable.h"
#include "engine/core/Random.h"

using engine::Random;

TEST(Random, IntegerDrawsCoverTheRangeWithoutItsUpperBound) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.range(4, 4), 4);  // empty range: the lower bound
    EXPECT_EQ(r.range(4, 1), 4);
}

TEST(Random, FloatDrawsStayWithinBothEnds) {
    Random r(7);
    for (int i = 0; i < 2000; ++i) {
        const float v = r.range(1.5f, 2.5f);
        ASSERT_GE(v, 1.5f);
        ASSERT_LE(v, 2.5f);
    }
    EXPECT_EQ(r.range(3.0f, 3.0f), 3.0f);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(42);
    Random b(1);
    b.seed(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
        ASSERT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
    }
}

TEST(Random, SeedsGiveTheDrawsOfTheTable) {
    for (const auto& row : random_table::kRows) {
        SCOPED_TRACE(row.seed);
        Random r(row.seed);
        for (int i = 0; i < random_table::kRangeCount; ++i)
            EXPECT_EQ(r.range(random_table::kRanges[i].lo, random_table::kRanges[i].hi),
                      row.ints[i])
                << i;
        EXPECT_EQ(r.range(0.0f, 1.0f), row.unit);
        EXPECT_EQ(r.range(-3.0f, 5.0f), row.wide);
    }
}
