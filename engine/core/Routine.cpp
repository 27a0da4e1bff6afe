// Scheduling of timed routines: resumption on time or frame, nesting, stopping, errors.
#include "Routine.h"

#include <algorithm>

#include "Behaviour.h"
#include "Log.h"
#include "RoutineScheduler.h"

namespace engine {

// Runs coroutines as tasks. start() runs a routine at once up to its first wait; the wait notes
// its condition in the task, and resumeDue() resumes the task's leaf, its innermost suspended
// coroutine, when that is met. When a nested routine ends, its caller becomes the leaf and goes on
// directly, while a root marks the task finished and drops back to resume(). finish() and kill()
// destroy the root and empty its handle, and compact() erases such tasks.
coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.task) p.task->leaf = p.continuation;
        return p.continuation;
    }
    if (p.task) p.task->finished = true;
    return coro::noop_coroutine();
}

// The child takes over its caller's task, so waits inside it reach the scheduler, and becomes the
// leaf, so later resumes enter it rather than the caller. Returning its handle starts it at once.
coro::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    child.promise().continuation = parent;
    child.promise().task = parent.promise().task;
    if (child.promise().task) child.promise().task->leaf = child;
    return child;
}

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
    RoutineTask* t = h.promise().task;
    if (!t) return;
    t->leaf = h;
    t->wait = RoutineTask::Wait::Seconds;
    // A wait of 0.5 begun at time 10.0 has its deadline at 10.5. The frame is noted too, so a zero
    // wait still lasts until a later frame.
    t->deadline = t->scheduler->now() + static_cast<double>(seconds);
    t->suspendedFrame = t->scheduler->frame();
}

void WaitFrame::await_suspend(Routine::Handle h) noexcept {
    RoutineTask* t = h.promise().task;
    if (!t) return;
    t->leaf = h;
    t->wait = RoutineTask::Wait::Frame;
    t->suspendedFrame = t->scheduler->frame();
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& t : mTasks)
        if (t && t->root) t->root.destroy();
}

RoutineId RoutineScheduler::start(Routine r, const Ref<Behaviour>& owner,
                                  std::uint64_t ownerObject) {
    if (!r.valid()) return {};
    auto task = std::make_unique<RoutineTask>();
    task->root = r.release();
    task->leaf = task->root;
    task->owner = owner;
    task->ownerObject = ownerObject;
    task->scheduler = this;
    task->id = mNextId++;
    // Set before the first resume, because the awaiters find the task through the promise and
    // record no wait without it.
    task->root.promise().task = task.get();
    RoutineTask& t = *task;
    mTasks.push_back(std::move(task));
    const RoutineId id{t.id};
    resume(t);
    return id;
}

void RoutineScheduler::resume(RoutineTask& t) {
    t.wait = RoutineTask::Wait::Running;
    t.running = true;
    ++mResumeDepth;
    t.leaf.resume();
    --mResumeDepth;
    t.running = false;
    // Completion is tested first, so a run that ends after a stop request still has its exception
    // logged.
    if (t.finished || t.root.done())
        finish(t);
    else if (t.stopRequested || !t.owner)
        kill(t);
}

void RoutineScheduler::kill(RoutineTask& t) {
    if (!t.root) return;
    // A coroutine must not be destroyed while it executes; resume() calls back here once it has
    // suspended.
    if (t.running) {
        t.stopRequested = true;
        return;
    }
    t.root.destroy();
    t.root = {};
    t.finished = true;
}

void RoutineScheduler::finish(RoutineTask& t) {
    if (!t.root) return;
    // The exception is stored in the promise, so it is read before destroy() frees it.
    if (auto err = t.root.promise().error) {
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            mLog.error(std::string("routine stopped by an exception: ") + e.what());
        } catch (...) {
            mLog.error("routine stopped by an unknown exception");
        }
    }
    t.root.destroy();
    t.root = {};
    t.finished = true;
}

void RoutineScheduler::resumeDue() {
    // Runs started while resuming are appended and wait for the next frame.
    const size_t n = mTasks.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineTask* t = mTasks[i].get();
        if (!t || !t->root || t->finished) continue;
        if (!t->owner) {  // the owner is gone: its runs go with it
            kill(*t);
            continue;
        }
        bool due = false;
        if (t->wait == RoutineTask::Wait::Frame)
            due = mFrame > t->suspendedFrame;
        else if (t->wait == RoutineTask::Wait::Seconds)
            due = mFrame > t->suspendedFrame && mNow + kTimeTolerance >= t->deadline;
        if (due) resume(*t);
    }
    compact();
}

void RoutineScheduler::compact() {
    // While a run executes, callers up the stack still hold references and indexes into the list.
    if (mResumeDepth > 0) return;
    std::erase_if(mTasks, [](const std::unique_ptr<RoutineTask>& t) { return !t || !t->root; });
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& t : mTasks)
        if (t && t->id == id.value) kill(*t);
}

void RoutineScheduler::stopOwnedBy(const Behaviour* owner) {
    for (auto& t : mTasks) {
        if (!t || !t->root) continue;
        // A destroyed owner reads empty; its runs are dropped on the next resume pass anyway.
        if (t->owner.get() == owner) kill(*t);
    }
}

// Compares the stored id, so it still matches once the owner handle reads empty.
void RoutineScheduler::stopOnObject(std::uint64_t objectId) {
    for (auto& t : mTasks)
        if (t && t->ownerObject == objectId) kill(*t);
}

void RoutineScheduler::clear() {
    for (auto& t : mTasks)
        if (t) kill(*t);
    compact();
}

int RoutineScheduler::runningCount() const {
    int n = 0;
    for (const auto& t : mTasks)
        if (t && t->root && !t->finished && !t->stopRequested) ++n;
    return n;
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    for (const auto& t : mTasks)
        if (t && t->id == id.value && t->root && !t->finished) return true;
    return false;
}

}  // namespace engine
