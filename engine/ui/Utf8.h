// Walking UTF-8 text by characters (code points) rather than bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Byte length of the well-formed character starting at `i`, or 0 when the bytes there are not
// one (a stray continuation byte, a truncated or overlong sequence, a surrogate).
std::size_t charLength(std::string_view text, std::size_t i);
// Characters in `text`; malformed bytes count one each.
int count(std::string_view text);
// `text` without its last character (the last byte, if that is malformed).
std::string dropLast(std::string_view text);

}  // namespace engine::utf8
