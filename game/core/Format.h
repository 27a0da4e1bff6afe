// Short decimal text for numbers, as diagnostics and labels show them.
#pragma once

#include <string>

#include "engine/core/Compat.h"

namespace game {

// The shortest text that reads back as the same float ("9.95", "300", "0.1").
inline std::string shortDecimal(float v) { return engine::shortestText(v); }

}  // namespace game
