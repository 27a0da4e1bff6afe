// Timed routines as C++20 coroutines: `co_await wait(1.0f)`, `co_await nextFrame()`,
// `co_await child()`. A routine is lazy until a behaviour starts it; the scheduler owns it then.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ref.h"

namespace engine {

class Behaviour;
class RoutineScheduler;
struct RoutineTask;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;           // the top-level run this frame belongs to
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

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
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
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

// What a suspended run waits for.
struct RoutineTask {
    enum class Wait { Running, Frame, Seconds };
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // innermost suspended routine of the chain
    Ref<Behaviour> owner;
    std::uint64_t ownerObject = 0;  // id of the owner's object, to stop on deactivation
    Wait wait = Wait::Running;
    double deadline = 0.0;
    std::uint64_t suspendedFrame = 0;
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    bool finished = false;
    bool running = false;  // inside resume(): stopping must wait for the next suspension
    bool stopRequested = false;
};

// Suspends until the first frame whose game time has reached now + seconds.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Suspends until the next frame.
struct WaitFrame {
    WaitFrame() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return WaitSeconds(seconds); }
inline WaitFrame nextFrame() { return WaitFrame(); }

// Identifies a started run; lets its starter stop that one run.
struct RoutineId {
    std::uint64_t value = 0;
};

class Log;

class RoutineScheduler {
public:
    // Waits end within this tolerance of their deadline, so float seconds add up to frames.
    static constexpr double kTimeTolerance = 1e-5;

    RoutineScheduler(const double& now, const std::uint64_t& frame, Log& log)
        : mNow(now), mFrame(frame), mLog(log) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine synchronously up to its first wait; keeps it if it did not end.
    RoutineId start(Routine r, const Ref<Behaviour>& owner, std::uint64_t ownerObject);
    // Resumes every run whose wait is over (step 6 of the frame).
    void resumeDue();
    void stop(RoutineId id);
    void stopOwnedBy(const Behaviour* owner);
    void stopOnObject(std::uint64_t objectId);
    // Stops every run (the engine's shutdown).
    void clear();
    int runningCount() const;
    bool isRunning(RoutineId id) const;

    double now() const { return mNow; }
    std::uint64_t frame() const { return mFrame; }

private:
    void resume(RoutineTask& t);
    void finish(RoutineTask& t);
    void compact();
    void kill(RoutineTask& t);

    const double& mNow;
    const std::uint64_t& mFrame;
    Log& mLog;
    std::vector<std::unique_ptr<RoutineTask>> mTasks;
    std::uint64_t mNextId = 1;
    int mResumeDepth = 0;
};

}  // namespace engine
