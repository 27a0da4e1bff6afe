// Where the two standard libraries we build with differ, bridged in one place: the desktop's
// libstdc++ (g++ 12) and the browser build's libc++ 13 (emscripten), which has the coroutine
// types only under std::experimental and no floating-point to_chars / from_chars.
#pragma once

#include <string>
#include <string_view>

#if __has_include(<coroutine>)
#include <coroutine>
#define SWELL_CORO_NS std
#else
#include <experimental/coroutine>
#define SWELL_CORO_NS std::experimental
#endif

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define SWELL_HAS_THREADS 0
#else
#define SWELL_HAS_THREADS 1
#endif

namespace engine::coro {
using SWELL_CORO_NS::coroutine_handle;
using SWELL_CORO_NS::noop_coroutine;
using SWELL_CORO_NS::suspend_always;
using SWELL_CORO_NS::suspend_never;
}  // namespace engine::coro

namespace engine {

// The shortest decimal text that reads back as the same float ("9.95", "300", "0.1", "inf").
std::string shortestText(float v);
std::string shortestText(double v);  // the same for a double
// `v` in printf's %g form with `precision` significant digits, whatever the locale ("0.5").
std::string generalText(float v, int precision);
// The whole of `text` as a decimal number (no spaces, no trailing characters, no locale);
// false when it is not one.
bool parseNumber(std::string_view text, double& out);

namespace compat {
// The portable halves of the two above, used where the standard library lacks the real ones;
// built everywhere so that the desktop's tests check them against the standard library.
std::string shortestTextBySearch(float v);
std::string shortestTextBySearch(double v);
bool parseNumberByStrtod(std::string_view text, double& out);
bool isPlainNumber(std::string_view text);  // what both parsers take at all
}  // namespace compat

}  // namespace engine
