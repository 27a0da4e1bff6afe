// Labels kept on the screen: none covers another, the player's never moves, nearer ones keep
// their places, and nothing is pushed off the screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/LabelStack.h"

using engine::LabelBox;
using engine::stackLabels;

namespace {

// A label 0.3 wide and 0.1 tall centred at (x, y).
LabelBox at(float x, float y, float depth, bool onTop = false) {
    return {x - 0.15f, y - 0.05f, x + 0.15f, y + 0.05f, depth, onTop};
}

bool anyOverlap(const std::vector<LabelBox>& b, const std::vector<float>& d) {
    for (std::size_t i = 0; i < b.size(); ++i)
        for (std::size_t j = i + 1; j < b.size(); ++j)
            if (b[i].x0 < b[j].x1 && b[j].x0 < b[i].x1 && b[i].y0 + d[i] < b[j].y1 + d[j] &&
                b[j].y0 + d[j] < b[i].y1 + d[i])
                return true;
    return false;
}

struct Case {
    const char* what;
    std::vector<LabelBox> boxes;
    std::vector<float> shifts;  // expected, to 1e-4
};

TEST(LabelStack, PlacesEachLabelClearOfTheNearerOnes) {
    const Case cases[] = {
        {"apart: nothing moves", {at(-0.5f, 0.0f, 10), at(0.5f, 0.0f, 20)}, {0, 0}},
        {"the farther of two overlapping goes above the nearer, clear by the gap",
         {at(0.0f, 0.0f, 20), at(0.0f, 0.02f, 10)},
         {-(0.1f - 0.02f + 0.01f), 0}},
        {"the smaller move wins: below when that is shorter",
         {at(0.0f, 0.0f, 10), at(0.0f, -0.03f, 20)},
         {0, -(0.1f - 0.03f + 0.01f)}},
        {"the player's label never moves, even when it is the farthest",
         {at(0.0f, 0.0f, 5), at(0.0f, 0.0f, 50, true)},
         {0.11f, 0}},
        {"three in a line with the player: one goes above it, the next below, the least moves",
         {at(0.0f, 0.0f, 5, true), at(0.0f, 0.0f, 10), at(0.0f, 0.0f, 20)},
         {0, 0.11f, -0.11f}},
        {"a fourth in the line goes above the one above",
         {at(0.0f, 0.0f, 5, true), at(0.0f, 0.0f, 10), at(0.0f, 0.0f, 20), at(0.0f, 0.0f, 30)},
         {0, 0.11f, -0.11f, 0.22f}},
        {"a label across the bottom edge, its middle on the screen, comes inside",
         {at(0.0f, -0.96f, 10)},
         {-0.98f - (-0.96f - 0.05f)}},
        {"one wholly below the screen stays out of sight", {at(0.0f, -1.2f, 10)}, {0}},
        {"brought inside, it then clears a nearer one from there",
         {at(0.0f, -0.92f, 5), at(0.0f, -0.96f, 10)},
         {0, -0.87f + 0.01f - (-0.96f - 0.05f)}},
        {"at the top edge a label goes below instead of off the screen",
         {at(0.9f, 0.9f, 10), at(0.9f, 0.92f, 20)},
         {0, -(0.1f + 0.02f + 0.01f)}},
    };
    for (const Case& c : cases) {
        const std::vector<float> d = stackLabels(c.boxes);
        ASSERT_EQ(d.size(), c.shifts.size()) << c.what;
        for (std::size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.shifts[i], 1e-4) << c.what;
        EXPECT_FALSE(anyOverlap(c.boxes, d)) << c.what;
    }
}

TEST(LabelStack, ACrowdAtTheScreenEdgeEndsWithNoOverlapAndOnTheScreen) {
    // Eight racers slid to the same left edge at about the same height, the player's among them.
    std::vector<LabelBox> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(at(-0.83f, 0.1f + 0.01f * float(i), float(i), i == 3));
    const std::vector<float> d = stackLabels(boxes);
    EXPECT_FALSE(anyOverlap(boxes, d));
    EXPECT_EQ(d[3], 0.0f);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_GE(boxes[i].y0 + d[i], -0.98f - 1e-5f);
        EXPECT_LE(boxes[i].y1 + d[i], 0.98f + 1e-5f);
    }
}

TEST(LabelStack, WhenNoPlaceIsFreeALabelStaysPut) {
    // A screen too short for a second label: it stays, drawn under the nearer one.
    const std::vector<float> d = stackLabels({at(0.0f, 0.0f, 1), at(0.0f, 0.0f, 2)}, 0.01f, 0.06f);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[1], 0.0f);
}

}  // namespace
