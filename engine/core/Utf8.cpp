// The byte ranges of well-formed UTF-8, with replacement by maximal subparts.
#include "engine/core/Utf8.h"

namespace engine::utf8 {

Step decodeAt(std::string_view text, std::size_t i) {
    if (i >= text.size()) return {};
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t tail = 0;  // continuation bytes the lead asks for
    char32_t cp = 0;
    // The second byte's range is narrower after a few leads: that is what rules out overlong
    // forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4) before they are read.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        tail = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        tail = 2, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        tail = 3, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    for (std::size_t k = 1; k <= tail; ++k) {
        if (i + k >= text.size() || byteAt(i + k) < low || byteAt(i + k) > high)
            return {kReplacement, k, false};
        cp = (cp << 6) | (byteAt(i + k) & 0x3F);
        low = 0x80, high = 0xBF;
    }
    return {cp, tail + 1, true};
}

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step s = decodeAt(text, i);
        out.push_back(s.codePoint);
        i += s.length;
    }
    return out;
}

int count(std::string_view text) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) i += decodeAt(text, i).length;
    return chars;
}

std::string dropLast(std::string_view text) {
    // Walked from the front: where the last mark starts depends on what came before it
    // (E2 82 at the end is one mark, 82 after ASCII is one of its own).
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size();) {
        last = i;
        i += decodeAt(text, i).length;
    }
    return std::string(text.substr(0, last));
}

}  // namespace engine::utf8
