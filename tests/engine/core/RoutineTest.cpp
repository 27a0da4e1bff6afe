// Timed routines and delayed calls: when they resume, nesting, stopping, errors and lifetime.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"

using namespace engine;
using probe::Journal;
using probe::Probe;
using Lines = std::vector<std::string>;

namespace {

// Checks the scheduler through a journal of text lines. The fixture builds an engine with one
// probe labelled "a", whose hooks and notes add lines such as "a.frame"; a test starts routines or
// delayed calls, steps frames and then looks at which lines came and in what order. Game time
// moves only through e.frame(dt), so a deadline can be counted in frames: 0.5 s at 1/60 s is frame
// 30.
Routine waitThenNote(Probe& p, float seconds, std::string what) {
    co_await wait(seconds);
    p.note(what);
}

class Routines : public ::testing::Test {
protected:
    // Registration comes before the first probe, because delayed calls find their operations
    // through it. The extra frame gets the hooks that run only once out of the way, and take()
    // empties the journal, so tests start from a clean list.
    Routines() {
        probe::registerProbe(e);
        a = &probe::addProbe(e, j, "a");
        e.frame(0.02f);
        j.take();
    }
    // Steps frames of `dt` until `line` shows up; the number of frames it took, or -1.
    int framesUntil(const std::string& line, float dt, int limit = 1000) {
        // The journal is not emptied here. The line must not be in it beforehand, or the answer
        // would be 1 whatever happened; in return, the lines noted beside it can still be checked
        // afterwards.
        for (int f = 1; f <= limit; ++f) {
            e.frame(dt);
            if (j.has(line)) return f;
        }
        return -1;
    }
    void run(int frames, float dt = 1.0f / 60.0f) {
        for (int f = 0; f < frames; ++f) e.frame(dt);
    }
    // Declared before the engine and so destroyed after it: probes keep a pointer to the journal,
    // which has to stay valid for as long as they exist.
    Journal j;
    Engine e{[] {
        EngineOptions o;
        o.captureLog = true;
        return o;
    }()};
    Probe* a = nullptr;
};

}  // namespace

// One row of the table: with frames of dt, a wait of the given seconds must end in exactly this
// frame, counted from 1.
struct WaitCase {
    float dt;
    float seconds;
    int frames;
};

class WaitSecondsResumes : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitSecondsResumes, InTheFirstFrameThatReachesTheDeadline) {
    const WaitCase c = GetParam();
    a->startRoutine(waitThenNote(*a, c.seconds, "done"));
    EXPECT_EQ(framesUntil("a.done", c.dt), c.frames);
}

// The counts are exact, so rounding must not cost a frame. Three steps of 0.1f add up to about
// 0.3000000045, just short of 0.3f at about 0.3000000119, and the wait still has to end in frame
// 3.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitSecondsResumes,
    ::testing::Values(WaitCase{1.0f / 60.0f, 1.0f, 60}, WaitCase{1.0f / 30.0f, 1.0f, 30},
                      WaitCase{0.02f, 1.0f, 50}, WaitCase{1.0f / 60.0f, 0.1f, 6},
                      WaitCase{1.0f / 60.0f, 0.5f, 30}, WaitCase{0.1f, 0.3f, 3},
                      WaitCase{0.25f, 0.1f, 1},  // one long frame
                      WaitCase{1.0f / 60.0f, 0.0f, 1}));

TEST_F(Routines, ResumeBetweenTheFrameAndAfterFrameSteps) {
    // A wait of zero seconds still suspends. Without that, the note would be written inside
    // startRoutine() and stand ahead of "a.frame".
    a->startRoutine(waitThenNote(*a, 0.0f, "resumed"));
    e.frame(1.0f / 60.0f);
    EXPECT_EQ(j.take(), (Lines{"a.frame", "a.resumed", "a.after"}));
}

TEST_F(Routines, StartRunsSynchronouslyUpToTheFirstWait) {
    // The probe is a parameter and not a capture. Parameters are kept in the coroutine's own
    // frame, while captures live in the lambda object, a temporary that is gone before the routine
    // resumes.
    a->startRoutine([](Probe& p) -> Routine {
        p.note("r0");
        co_await wait(1.0f);
        p.note("r1");
    }(*a));
    EXPECT_EQ(j.take(), (Lines{"a.r0"}));
    EXPECT_EQ(e.routines().runningCount(), 1);
}

TEST_F(Routines, ARoutineWithoutAWaitEndsInsideStart) {
    RoutineId id = a->startRoutine([](Probe& p) -> Routine {
        p.note("all");
        co_return;
    }(*a));
    EXPECT_EQ(j.take(), (Lines{"a.all"}));
    EXPECT_FALSE(e.routines().isRunning(id));
}

TEST_F(Routines, NextFrameResumesInTheFollowingFrameOnly) {
    a->startRoutine([](Probe& p) -> Routine {
        co_await nextFrame();
        p.note("one");
        co_await nextFrame();
        p.note("two");
    }(*a));
    // With a step of 0 no game time passes, which shows that nextFrame() counts frames and not
    // seconds. The second nextFrame() is reached during the resume step and must not be served in
    // that same step.
    e.frame(0.0f);
    EXPECT_EQ(j.take(), (Lines{"a.frame", "a.one", "a.after"}));
    e.frame(0.0f);
    EXPECT_EQ(j.take(), (Lines{"a.frame", "a.two", "a.after"}));
}

TEST_F(Routines, OuterRoutineResumesWhenTheInnerOneEnds) {
    auto inner = [](Probe& p) -> Routine {
        p.note("i1");
        co_await wait(0.5f);
        p.note("i2");
    };
    a->startRoutine([](Probe& p, auto inner) -> Routine {
        p.note("o1");
        co_await inner(p);
        p.note("o2");
        co_await wait(0.5f);
        p.note("o3");
    }(*a, inner));
    EXPECT_EQ(j.take(), (Lines{"a.o1", "a.i1"}));
    const int innerDone = framesUntil("a.i2", 1.0f / 60.0f);
    EXPECT_EQ(innerDone, 30);
    EXPECT_TRUE(j.has("a.o2"));  // in the same frame
    EXPECT_EQ(j.indexOf("a.o2"), j.indexOf("a.i2") + 1);
    // The outer routine's own wait counts from the frame in which the inner one ended, hence
    // another 30 frames.
    EXPECT_EQ(framesUntil("a.o3", 1.0f / 60.0f), 30);
}

TEST_F(Routines, StopAllRoutinesEndsEveryRunOfThatBehaviourOnly) {
    Probe& b = probe::addProbe(e, j, "b");
    a->startRoutine(waitThenNote(*a, 0.1f, "x"));
    a->startRoutine(waitThenNote(*a, 0.2f, "y"));
    b.startRoutine(waitThenNote(b, 0.2f, "z"));
    a->stopAllRoutines();
    // 30 frames are 0.5 s, well past all three deadlines, so a missing line means a stopped
    // routine and not a late one.
    run(30);
    EXPECT_FALSE(j.has("a.x"));
    EXPECT_FALSE(j.has("a.y"));
    EXPECT_TRUE(j.has("b.z"));
    EXPECT_EQ(e.routines().runningCount(), 0);
}

TEST_F(Routines, StopRoutineEndsOnlyThatRun) {
    RoutineId x = a->startRoutine(waitThenNote(*a, 0.1f, "x"));
    a->startRoutine(waitThenNote(*a, 0.1f, "y"));
    a->stopRoutine(x);
    run(10);
    EXPECT_FALSE(j.has("a.x"));
    EXPECT_TRUE(j.has("a.y"));
}

TEST_F(Routines, DeactivationEndsRoutinesButNotDelayedCalls) {
    a->startRoutine(waitThenNote(*a, 0.5f, "routine"));
    a->invoke("ping", 0.5f);
    a->gameObject().setActive(false);
    // 40 frames are about 0.67 s, so the delayed call falls due while the object is still
    // inactive, and has to run there.
    run(40);
    EXPECT_FALSE(j.has("a.routine"));
    EXPECT_EQ(j.count("a.ping"), 1);
    a->gameObject().setActive(true);
    run(40);
    EXPECT_FALSE(j.has("a.routine"));  // not brought back by reactivation
}

TEST_F(Routines, DeactivatingAParentEndsTheRoutinesOfItsChildren) {
    Probe& child = probe::addProbe(e, j, "c", &a->gameObject());
    child.startRoutine(waitThenNote(child, 0.1f, "routine"));
    // Off and on again with no frame between: the routines have to end inside setActive(false). A
    // check made only in the next frame would find the object active and let them go on.
    a->gameObject().setActive(false);
    a->gameObject().setActive(true);
    run(20);
    EXPECT_FALSE(j.has("c.routine"));
}

TEST_F(Routines, ARoutineStartedByADisableHookDoesNotRunOnTheInactiveObject) {
    // The hook runs in the middle of setActive(false). Ending the routines only before the hook is
    // called would leave this new one alive.
    a->disableDo = [](Probe& self) { self.startRoutine(waitThenNote(self, 0.1f, "late")); };
    a->gameObject().setActive(false);
    run(20);
    EXPECT_FALSE(j.has("a.late"));
    EXPECT_EQ(e.routines().runningCount(), 0);
}

TEST_F(Routines, DestroyingTheOwnerEndsRoutinesAndDelayedCalls) {
    a->startRoutine(waitThenNote(*a, 0.5f, "routine"));
    a->invoke("ping", 0.5f);
    // destroy() takes effect in a later frame, so the counts are read only after frames have run.
    e.destroy(a->gameObject());
    run(40);
    EXPECT_FALSE(j.has("a.routine"));
    EXPECT_FALSE(j.has("a.ping"));
    EXPECT_EQ(e.routines().runningCount(), 0);
    EXPECT_EQ(e.pendingInvokes(), 0);
}

TEST_F(Routines, DelayedCallRunsOnceWhenDueAndUnknownNamesAreRefused) {
    a->invoke("ping", 0.5f);
    EXPECT_EQ(framesUntil("a.ping", 1.0f / 60.0f), 30);
    run(60);
    EXPECT_EQ(j.count("a.ping"), 1);
    // The name is looked up when invoke() is called, not when the call is due: nothing is queued,
    // and the log has the message before another frame runs.
    a->invoke("noSuchOperation", 0.1f);
    EXPECT_EQ(e.pendingInvokes(), 0);
    EXPECT_TRUE(e.log().contains("unknown operation \"noSuchOperation\""));
}

TEST_F(Routines, ADelayedCallByMemberRunsTheOperationRegisteredWithIt) {
    a->invoke(&Probe::ping, 0.5f);
    EXPECT_EQ(framesUntil("a.ping", 1.0f / 60.0f), 30);
    run(60);
    EXPECT_EQ(j.count("a.ping"), 1);

    // A type that inherits the registration reaches the same operation.
    struct Echo : Probe {};
    e.types().component<Echo>("Echo").inherit(*e.types().find("Probe"));
    // Created unborn so that label and journal can be set first; bringToLife() runs the create and
    // enable hooks, which may already write to the journal.
    engine::GameObject& o = e.createUnborn("echo", nullptr, -1);
    Echo& echo = o.addComponent<Echo>();
    echo.label = "echo";
    echo.journal = &j;
    e.bringToLife(o);
    echo.invoke(&Probe::ping, 0.1f);
    // framesUntil() gives -1 when the line never comes, so any positive number means that the
    // inherited operation ran.
    EXPECT_GT(framesUntil("echo.ping", 1.0f / 60.0f), 0);
}

TEST_F(Routines, ADelayedCallByAnUnregisteredMemberIsLoggedAndNeverRuns) {
    a->invoke(&Probe::pong, 0.1f);
    EXPECT_EQ(e.pendingInvokes(), 0);
    EXPECT_TRUE(e.log().contains("\"Probe\" does not register"));
    run(30);
    EXPECT_FALSE(j.has("a.pong"));
}

TEST_F(Routines, AnExceptionIsLoggedAsAnErrorAndEndsOnlyThatRoutine) {
    a->startRoutine([](Probe& p) -> Routine {
        co_await wait(0.1f);
        p.note("before-throw");
        throw std::runtime_error("boom");
    }(*a));
    // Due at 0.3 s, after the throw at 0.1 s, so its note shows that the scheduler carried on past
    // the error.
    a->startRoutine(waitThenNote(*a, 0.3f, "other"));
    const int errorsBefore = e.log().count(LogLevel::Error);
    run(30);
    EXPECT_TRUE(j.has("a.before-throw"));
    EXPECT_TRUE(j.has("a.other"));
    EXPECT_EQ(e.log().count(LogLevel::Error), errorsBefore + 1);
    EXPECT_TRUE(e.log().contains("boom"));
    EXPECT_TRUE(j.has("a.after"));  // the behaviour itself goes on
}

TEST_F(Routines, AnExceptionInANestedRoutineEndsTheWholeChain) {
    a->startRoutine([](Probe& p) -> Routine {
        auto inner = []() -> Routine {
            co_await nextFrame();
            throw std::runtime_error("inner failed");
        };
        co_await inner();
        p.note("never");
    }(*a));
    run(3);
    EXPECT_FALSE(j.has("a.never"));
    // Logged once for the whole chain, not once for each routine the exception passes through.
    EXPECT_EQ(e.log().countOf("inner failed"), 1);
    EXPECT_EQ(e.routines().runningCount(), 0);
}

TEST_F(Routines, AnExceptionBeforeTheFirstWaitIsLoggedFromStart) {
    a->startRoutine([]() -> Routine {
        throw std::runtime_error("at once");
        // Never reached, but it makes the lambda a coroutine. Without it the throw would leave the
        // call itself, before startRoutine() had a routine to run.
        co_return;
    }());
    EXPECT_EQ(e.log().countOf("at once"), 1);
    run(2);
    EXPECT_EQ(e.routines().runningCount(), 0);
}

TEST_F(Routines, ARoutineThatStopsItsOwnBehavioursRoutinesEndsAtItsNextWait) {
    a->startRoutine(waitThenNote(*a, 0.2f, "sibling"));
    a->startRoutine([](Probe& p) -> Routine {
        co_await wait(0.1f);
        // The calling routine is among those stopped, yet its code runs on to the next co_await: a
        // coroutine may be destroyed only while it is suspended.
        p.stopAllRoutines();
        p.note("after-stop");
        co_await nextFrame();
        p.note("never");
    }(*a));
    run(30);
    EXPECT_TRUE(j.has("a.after-stop"));
    EXPECT_FALSE(j.has("a.never"));
    EXPECT_FALSE(j.has("a.sibling"));
    EXPECT_EQ(e.routines().runningCount(), 0);
}

TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectIsSafe) {
    a->startRoutine([](Probe& p) -> Routine {
        co_await wait(0.1f);
        p.gameObject().setActive(false);
        p.note("after-deactivate");
        co_await nextFrame();
        p.note("never");
    }(*a));
    run(30);
    // The disable hook runs inside setActive(), so its line stands directly before the routine's
    // next note.
    EXPECT_EQ(j.indexOf("a.disable") + 1, j.indexOf("a.after-deactivate"));
    EXPECT_FALSE(j.has("a.never"));
}

TEST_F(Routines, ARoutineThatDestroysItsOwnObjectAtOnceIsSafe) {
    a->startRoutine([](Probe& p) -> Routine {
        co_await wait(0.1f);
        p.engine().destroyImmediate(p.gameObject());
        // This goes through p after the object was destroyed, so the behaviour's memory has to
        // outlast destroyImmediate() at least until the routine waits again.
        p.note("after-destroy");
        co_await nextFrame();
        p.note("never");
    }(*a));
    run(30);
    EXPECT_TRUE(j.has("a.after-destroy"));
    EXPECT_FALSE(j.has("a.never"));
}

TEST_F(Routines, ARoutineStartedFromARoutineWaitsForItsOwnDeadline) {
    a->startRoutine([](Probe& p) -> Routine {
        co_await wait(0.5f);
        p.startRoutine(waitThenNote(p, 0.5f, "second"));
    }(*a));
    // 30 frames for the first wait and 30 for the second, which counts from the frame that started
    // it.
    EXPECT_EQ(framesUntil("a.second", 1.0f / 60.0f), 60);
}

TEST_F(Routines, RoutinesOfADestroyedBehaviourCannotBeStarted) {
    Probe& b = probe::addProbe(e, j, "b");
    e.destroyImmediate(b.gameObject());
    RoutineId id = b.startRoutine(waitThenNote(b, 0.0f, "x"));
    // An id of 0 stands for a start that was refused. Had the routine been accepted, its zero wait
    // would have ended within the two frames below.
    EXPECT_EQ(id.value, 0u);
    run(2);
    EXPECT_FALSE(j.has("b.x"));
}
