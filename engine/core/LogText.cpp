// Escaping and cutting outside text for the log.
#include "LogText.h"

#include "Utf8.h"

namespace engine {

namespace {

void hexByte(std::string& out, unsigned char b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xf]);
}

// Appends text[i..] up to `end`, escaped; `backslash` escapes '\' too.
void escapeInto(std::string& out, std::string_view text, std::size_t end, bool backslash) {
    for (std::size_t i = 0; i < end;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const utf8::Step s = utf8::decodeAt(text, i);
            // C1 controls (U+0080..U+009F) steer terminals as ESC does.
            if (s.valid && s.codePoint >= 0xa0 && i + s.length <= end) {
                out.append(text.substr(i, s.length));
                i += s.length;
            } else {
                hexByte(out, b);
                ++i;
            }
            continue;
        }
        if (b == '\n')
            out += "\\n";
        else if (b == '\r')
            out += "\\r";
        else if (b == '\t')
            out += "\\t";
        else if (b < 0x20 || b == 0x7f)
            hexByte(out, b);
        else if (b == '\\' && backslash)
            out += "\\\\";
        else
            out.push_back(static_cast<char>(b));
        ++i;
    }
}

bool hasControls(std::string_view line) {
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7f) return true;
    }
    return false;
}

}  // namespace

std::string logText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t end = text.size();
    if (end > maxBytes) {
        end = maxBytes;
        // Back to the start of the character the cut would split.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    }
    escapeInto(out, text, end, true);
    if (end < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

std::string escapeControls(std::string_view line) {
    // Almost every line is plain ASCII: leave it as it is.
    if (!hasControls(line)) return std::string(line);
    std::string out;
    escapeInto(out, line, line.size(), false);
    return out;
}

}  // namespace engine
