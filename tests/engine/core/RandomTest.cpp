// The seeded generator: integer draws exclude the upper bound, float draws include both ends,
// and a seed gives the same numbers everywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Random.h"

using engine::Random;

// Draws from fixed seeds, so each run checks the same numbers. Collecting 2000 integer draws in a
// set shows both that nothing outside -2 to 2 appears and that none of the five values is left
// out.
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
    // Built with another seed on purpose: equal sequences then show that seed() replaces the whole
    // state.
    Random b(1);
    b.seed(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
        ASSERT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
    }
}

// The table is shared with the browser test, which asks the page for the same draws.
TEST(Random, SeedsGiveTheDrawsOfTheTable) {
    const auto file = std::filesystem::path(SWELL_SOURCE_ASSETS).parent_path() / "tests" /
                      "engine" / "core" / "random_draws.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const nlohmann::json table = nlohmann::json::parse(in);
    ASSERT_FALSE(table["rows"].empty());
    for (const auto& row : table["rows"]) {
        SCOPED_TRACE(row["seed"].dump());
        Random r(row["seed"].get<std::uint64_t>());
        for (size_t i = 0; i < table["ints"].size(); ++i)
            EXPECT_EQ(r.range(table["ints"][i][0].get<int>(), table["ints"][i][1].get<int>()),
                      row["ints"][i].get<int>())
                << i;
        for (size_t i = 0; i < table["floats"].size(); ++i)
            EXPECT_EQ(
                r.range(table["floats"][i][0].get<float>(), table["floats"][i][1].get<float>()),
                row["floats"][i].get<float>())
                << i;
    }
}
