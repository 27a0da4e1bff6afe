// Short decimal text for numbers, as diagnostics and labels show them.
#pragma once

#include <charconv>
#include <string>

namespace game {

// The shortest text that reads back as the same float ("9.95", "300", "0.1").
inline std::string shortDecimal(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace game
