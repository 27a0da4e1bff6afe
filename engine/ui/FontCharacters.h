// The characters the interface's fonts draw: the cut faces the browser build ships hold these
// and no others (tools/cut_fonts.py writes both the faces and this list).
#pragma once

namespace engine {

bool fontDraws(char32_t c);

}  // namespace engine
