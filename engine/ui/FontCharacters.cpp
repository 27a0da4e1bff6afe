// Written by tools/cut_fonts.py from the cut faces in assets/fonts: do not edit; run the tool.
#include "engine/ui/FontCharacters.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

struct Range {
    char32_t first, last;
};

// What both faces draw, in order; the characters of the game's texts are among them.
constexpr Range kDrawn[] = {
    {0x0020, 0x007E}, {0x00A0, 0x024F}, {0x0370, 0x0377}, {0x037A, 0x037F},
    {0x0384, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x04FF},
};

}  // namespace

bool fontDraws(char32_t c) {
    const Range* r = std::upper_bound(std::begin(kDrawn), std::end(kDrawn), c,
                                      [](char32_t v, const Range& x) { return v < x.first; });
    return r != std::begin(kDrawn) && c <= std::prev(r)->last;
}

}  // namespace engine
