// Walking UTF-8 text by characters (code points) rather than bytes.
#include "engine/ui/Utf8.h"

namespace engine::utf8 {

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }
}  // namespace

std::size_t charLength(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    char32_t cp = 0;
    if (lead < 0x80u) return 1;
    if ((lead & 0xE0u) == 0xC0u) {
        n = 2;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
        n = 3;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
        n = 4;
        cp = lead & 0x07u;
    } else
        return 0;
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(c)) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    static constexpr char32_t kMinOf[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinOf[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

int count(std::string_view text) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const std::size_t n = charLength(text, i);
        i += n ? n : 1;
    }
    return chars;
}

std::string dropLast(std::string_view text) {
    if (text.empty()) return {};
    // Step back over continuation bytes to a lead byte whose sequence ends exactly at the end.
    std::size_t i = text.size() - 1;
    for (std::size_t back = 0;
         back < 3 && i > 0 && isContinuation(static_cast<unsigned char>(text[i])); ++back)
        --i;
    if (charLength(text, i) != text.size() - i) i = text.size() - 1;
    return std::string(text.substr(0, i));
}

}  // namespace engine::utf8
