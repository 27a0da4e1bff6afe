// The names the interface knows keys by, for every front end. Letters and digits are
// themselves in lower case ("a", "7"); the others are these.
#pragma once

#include <string_view>

namespace engine::keys {

inline constexpr std::string_view kReturn = "return";
inline constexpr std::string_view kEscape = "escape";
inline constexpr std::string_view kBackspace = "backspace";
inline constexpr std::string_view kDelete = "delete";
inline constexpr std::string_view kTab = "tab";
inline constexpr std::string_view kSpace = "space";
inline constexpr std::string_view kLeft = "left";
inline constexpr std::string_view kRight = "right";
inline constexpr std::string_view kUp = "up";
inline constexpr std::string_view kDown = "down";
inline constexpr std::string_view kLeftShift = "left shift";
inline constexpr std::string_view kRightShift = "right shift";
inline constexpr std::string_view kLeftCtrl = "left ctrl";
inline constexpr std::string_view kRightCtrl = "right ctrl";
inline constexpr std::string_view kLeftAlt = "left alt";
inline constexpr std::string_view kRightAlt = "right alt";

// Held keys repeat only where repeating means something: deleting text.
constexpr bool repeats(std::string_view key) { return key == kBackspace; }

}  // namespace engine::keys
