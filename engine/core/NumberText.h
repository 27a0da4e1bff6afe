// Numbers as text and back, the same in every build and every locale: the shortest text that
// reads back as the same value, printf's %g, and a strict decimal parse. The standard library's
// charconv does the work where it has it for floating point; the browser build's libc++ lacks
// it, and there the portable search below stands in.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The shortest decimal text that reads back as the same float ("9.95", "300", "0.1", "inf").
std::string shortestText(float v);
std::string shortestText(double v);  // the same for a double
// `v` in printf's %g form with `precision` significant digits, whatever the locale ("0.5").
std::string generalText(float v, int precision);
// The whole of `text` as a decimal number (no spaces, no trailing characters, no locale);
// false when it is not one.
bool parseNumber(std::string_view text, double& out);

namespace portable {
// The portable halves of the two above, used where the standard library lacks the real ones;
// built everywhere so that the desktop's tests check them against the standard library.
std::string shortestTextBySearch(float v);
std::string shortestTextBySearch(double v);
bool parseNumberByStrtod(std::string_view text, double& out);
bool isPlainNumber(std::string_view text);  // what both parsers take at all
}  // namespace portable

}  // namespace engine
