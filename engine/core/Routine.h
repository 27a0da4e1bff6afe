// Timed routines as C++20 coroutines, written the way the step reads:
//
//     engine::Routine SurfingPlay::countDown() {
//         co_await engine::wait(1.0f);   // on in the first frame that reaches one second later
//         co_await engine::nextFrame();  // on in the next frame
//         co_await child();              // runs another routine to its end
//     }
//
// A routine is lazy until a behaviour starts it (Behaviour::startRoutine); the scheduler
// (RoutineScheduler.h) owns it then and ends it with its behaviour or its object.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

struct WaitSeconds;
struct WaitFrame;

// ---- The two verbs of a routine

// Suspends until the first frame whose game time has reached now + seconds.
inline WaitSeconds wait(float seconds);
// Suspends until the next frame.
inline WaitFrame nextFrame();

// ---- The routine

class RoutineScheduler;
struct RoutineTask;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;            // the top-level run this frame belongs to
        coro::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : mHandle(h) {}
    Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            mHandle = std::exchange(o.mHandle, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(mHandle); }
    Handle release() { return std::exchange(mHandle, {}); }

    // Awaiting a routine runs it at once up to its first wait; the awaiter resumes when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{mHandle}; }

private:
    void destroy() {
        if (mHandle) mHandle.destroy();
        mHandle = {};
    }
    Handle mHandle;
};

// Identifies a started run; lets its starter stop that one run.
struct RoutineId {
    std::uint64_t value = 0;
};

// ---- What the verbs return

struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

struct WaitFrame {
    WaitFrame() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return WaitSeconds(seconds); }
inline WaitFrame nextFrame() { return WaitFrame(); }

}  // namespace engine
