// Decoding UTF-8 into code points, forgiving bad input.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::gl {

// Code points of `text`; every malformed or truncated sequence becomes one U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view text);

}  // namespace engine::gl
