// A strict UTF-8 decoder: overlong forms, surrogates and stray continuation bytes are refused.
#include "engine/gl/Utf8.h"

#include <algorithm>

namespace engine::gl {

// Reads the sequence length from the lead byte, gathers six bits from each continuation byte, then
// checks the result before accepting it. Empty input gives an empty list.
std::vector<char32_t> decodeUtf8(std::string_view text) {
    constexpr char32_t kBad = 0xFFFD;
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this length. Bytes C0 80 decode to 0, below 0x80, and are
        // refused as overlong.
        char32_t least = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            out.push_back(kBad);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        // In E2 82 41 the loop stops at 41, so one U+FFFD is followed by a normal A. A complete
        // but refused sequence is skipped whole.
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kBad);
            // Resume at the first byte that did not belong to the broken sequence.
            i = ok ? j : std::max(j, i + 1);
            continue;
        }
        out.push_back(cp);
        i = j;
    }
    return out;
}

}  // namespace engine::gl
