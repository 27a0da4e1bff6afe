// Every key the game keeps in the stored settings (engine Settings), one constant each with
// what its value means.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace game::stored {

inline constexpr std::string_view kLevel = "LEVEL";  // the level the next race is on, 1 and up
inline constexpr std::string_view kNew = "NEW";      // 1 until the first race began, then 0
inline constexpr std::string_view kMsaa = "MSAA";    // antialiasing samples chosen by --msaa
inline constexpr std::string_view kSound = "SOUND";  // 0: all sound off; missing or else: on
inline constexpr std::string_view kGhost = "GHOST";  // 0: the best run's ghost off; else on
// The share of the window the world is drawn at, in percent (--render-scale, or the game's
// own choice).
inline constexpr std::string_view kRenderScale = "RENDER_SCALE";
// "BEST1", "BEST2", ...: a level's best finish time in milliseconds.
inline constexpr std::string_view kBestTimePrefix = "BEST";
inline std::string bestTime(int level) {
    return std::string(kBestTimePrefix) + std::to_string(level);
}

// The keys that change how a run plays: a recording notes their values when it begins.
inline constexpr std::array kRunState = {kLevel, kNew};

}  // namespace game::stored
