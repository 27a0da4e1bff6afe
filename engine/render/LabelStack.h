// Where the labels kept on the screen go so that none covers another. Racers that line up
// behind the player, or that are slid to the same screen edge, would print their names over
// each other; each label is instead lifted above, or dropped below, the nearer ones.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// A label's box on the screen, in normalised device units (x and y -1..1, y up).
struct LabelBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float depth = 0;     // along the view: nearer labels keep their places first
    bool onTop = false;  // the player's own: placed before all the others and never moved
};

// The vertical shift of each box, in the order given. A box that crosses the top or bottom edge
// while its middle is on the screen is first brought wholly inside -limit..limit. Boxes are then
// placed one by one, those on top first and then nearest first; a box that meets one already
// placed moves up or down by the least that clears every placed box by `gap` while staying
// within -limit..limit, and stays where it is when nothing does.
std::vector<float> stackLabels(const std::vector<LabelBox>& boxes, float gap = 0.01f,
                               float limit = 0.98f);

// The lists one stacking works in, kept by a caller that stacks every frame for their memory.
struct LabelStackWork {
    std::vector<std::size_t> order, placed;
    std::vector<float> tries;
};

// The same, into `shift`, working in `work`.
void stackLabels(const std::vector<LabelBox>& boxes, std::vector<float>& shift,
                 LabelStackWork& work, float gap = 0.01f, float limit = 0.98f);

}  // namespace engine
