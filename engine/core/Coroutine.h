// The coroutine types under one name in both builds: the desktop's libstdc++ has them in
// <coroutine>, the browser build's libc++ 13 only under std::experimental.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#define SWELL_CORO_NS std
#else
#include <experimental/coroutine>
#define SWELL_CORO_NS std::experimental
#endif

namespace engine::coro {
using SWELL_CORO_NS::coroutine_handle;
using SWELL_CORO_NS::noop_coroutine;
using SWELL_CORO_NS::suspend_always;
using SWELL_CORO_NS::suspend_never;
}  // namespace engine::coro
