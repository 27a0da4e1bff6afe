// Walking UTF-8 text by characters. Drawing and text editing both go through here, so a field's
// length and its backspace always agree with the marks on screen, even for broken text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// One drawn character: a code point, or a replacement mark for bytes that are not one.
struct Step {
    char32_t codePoint = kReplacement;
    std::size_t length = 0;  // bytes it covers; at least 1 inside the text
    bool valid = false;
};

// The character starting at byte `i` (< text.size()). Bad input is replaced by maximal
// subparts: a sequence cut short by a wrong or missing byte becomes one mark covering the
// bytes it had so far; a byte that can start no sequence (a stray continuation, C0, C1,
// F5..FF) is a mark of its own. Overlong forms, surrogates and values past U+10FFFF are cut
// short at their second byte, so they come out as several marks.
Step decodeAt(std::string_view text, std::size_t i);

// Every character of `text`, bad ones as U+FFFD.
std::vector<char32_t> decode(std::string_view text);
// How many characters `decode` gives, without building them.
int count(std::string_view text);
// `text` without its last character: whatever the last mark drawn for it covered.
std::string dropLast(std::string_view text);

}  // namespace engine::utf8
