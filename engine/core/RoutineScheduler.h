// The scheduler of timed routines: keeps every started run and resumes it when its wait is
// over (step 6 of the frame). Game code starts and stops routines through Behaviour; the
// engine owns the one scheduler (Engine::routines()).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Ref.h"
#include "Routine.h"

namespace engine {

class Behaviour;
class Log;

// What a suspended run waits for.
struct RoutineTask {
    enum class Wait { Running, Frame, Seconds };
    Routine::Handle root;
    coro::coroutine_handle<> leaf;  // innermost suspended routine of the chain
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
