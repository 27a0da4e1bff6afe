// Number text with the standard library's charconv where it has it, a portable search otherwise.
#include "engine/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {

namespace portable {

namespace {

// The fewest significant digits that read back as the same value (`most` always do), written
// plainly or with an exponent, whichever is shorter (plainly on a tie), as charconv does.
template <typename T, typename Read>
std::string shortestBySearch(T v, int most, Read read) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == T(0)) return std::signbit(v) ? "-0" : "0";
    char sci[48];
    int digits = 1;
    for (; digits < most; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(v));
        if (read(sci) == v) break;
    }
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(v));
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    // A double written plainly runs to 330 characters (5e-324, 1e308).
    char fixed[400];
    std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, digits - 1 - exponent), double(v));
    return std::strlen(fixed) <= std::strlen(sci) ? fixed : sci;
}

}  // namespace

std::string shortestTextBySearch(float v) {
    return shortestBySearch(v, 9, [](const char* t) { return std::strtof(t, nullptr); });
}

std::string shortestTextBySearch(double v) {
    return shortestBySearch(v, 17, [](const char* t) { return std::strtod(t, nullptr); });
}

bool isPlainNumber(std::string_view text) {
    // Digits with a point and an exponent, as from_chars reads them; not the spaces, plus sign,
    // hex, "inf" or "nan" that one library or the other would also take.
    if (text.empty() || text.size() > 64) return false;
    const std::size_t digits = text.front() == '-' ? 1 : 0;
    if (digits == text.size() ||
        !(text[digits] == '.' || (text[digits] >= '0' && text[digits] <= '9')))
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    return true;
}

bool parseNumberByStrtod(std::string_view text, double& out) {
    if (!isPlainNumber(text)) return false;
    char buf[72];
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    char* end = nullptr;
    const double v = std::strtod(buf, &end);
    if (end != buf + text.size()) return false;
    out = v;
    return true;
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

std::string generalText(float v, int precision) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    return std::string(buf, r.ptr);
}

std::string shortestText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string shortestText(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool parseNumber(std::string_view text, double& out) {
    if (!portable::isPlainNumber(text)) return false;
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

#else

// The browser's C library formats in the "C" locale only.
std::string generalText(float v, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
    return buf;
}

std::string shortestText(float v) { return portable::shortestTextBySearch(v); }
std::string shortestText(double v) { return portable::shortestTextBySearch(v); }
bool parseNumber(std::string_view text, double& out) {
    return portable::parseNumberByStrtod(text, out);
}

#endif

}  // namespace engine
