// The physics layers the game puts objects on, and the masks its ray casts use. The content tools
// read this table too (tools/game_tables.py), so keep one layer a line in the form below.
#pragma once

#include <cstdint>

namespace game::layers {

inline constexpr int kWater = 4;  // the water plane: what a surfer rides and lands on
inline constexpr int kShore = 9;  // the shore: what a crash lands on

// Every layer above, in order.
inline constexpr int kAll[] = {kWater, kShore};

// A ray-cast mask that hits the one layer only.
constexpr std::uint32_t maskOf(int layer) { return std::uint32_t{1} << layer; }

inline constexpr std::uint32_t kWaterMask = maskOf(kWater);
inline constexpr std::uint32_t kShoreMask = maskOf(kShore);

}  // namespace game::layers
