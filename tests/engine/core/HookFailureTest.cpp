// A behaviour whose step throws is logged and skipped; the frame and the others go on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// Makes behaviours throw from their hooks and checks that the engine logs each error and keeps
// running. The options built here capture the log, which lets the tests search its text after
// running frames. Hook counters show whether a failed step is repeated, and a healthy neighbour
// shows that the rest of the frame still runs.
EngineOptions capturing() {
    EngineOptions o;
    o.captureLog = true;
    o.consoleLevel = LogLevel::Error;
    return o;
}

struct Thrower : Behaviour {
    static constexpr const char* kTypeName = "Thrower";
    int frames = 0;
    bool throwInFirst = false;
    void onFirstActive() override {
        if (throwInFirst) throw std::runtime_error("bad start");
    }
    void onFrame() override {
        // Counted before the throw, so the total is the number of calls, failed ones included.
        ++frames;
        throw std::out_of_range("bad frame");
    }
};

struct Counter : Behaviour {
    int frames = 0;
    int afterFrames = 0;
    void onFrame() override { ++frames; }
    void onAfterFrame() override { ++afterFrames; }
};

TEST(HookFailure, IsLoggedOnceAFrameAndTheOthersStillRun) {
    Engine e(capturing());
    e.types().component<Thrower>(Thrower::kTypeName);
    GameObject& bad = e.createObject("Bad");
    auto& thrower = bad.addComponent<Thrower>();
    GameObject& good = e.createObject("Good");
    auto& counter = good.addComponent<Counter>();
    for (int i = 0; i < 3; ++i) e.frame(1.0f / 60.0f);
    EXPECT_EQ(thrower.frames, 3);
    EXPECT_EQ(counter.frames, 3);
    // The after step belongs to the same frames in which the other object threw, so a failure must
    // not cut off the later phase either.
    EXPECT_EQ(counter.afterFrames, 3);
    EXPECT_EQ(e.log().count(LogLevel::Error), 3);
    EXPECT_TRUE(e.log().contains("exception in the step of Thrower on \"Bad\": bad frame"));
}

TEST(HookFailure, AFailedFirstActiveStepStillCountsAsStarted) {
    Engine e(capturing());
    // Created unborn so that the flag can be set before any hook runs.
    GameObject& bad = e.createUnborn("Bad", nullptr, -1);
    auto& thrower = bad.addComponent<Thrower>();
    thrower.throwInFirst = true;
    e.bringToLife(bad);
    e.frame(1.0f / 60.0f);
    e.frame(1.0f / 60.0f);
    EXPECT_EQ(e.log().countOf("bad start"), 1);
    // The frame step runs even in the frame whose first active step failed, hence 2 calls in 2
    // frames, while the failed step itself is not tried again.
    EXPECT_EQ(thrower.frames, 2);
}

}  // namespace

namespace {

struct BadLifecycle : Behaviour {
    int enables = 0;
    void onCreate() override { throw std::runtime_error("bad create"); }
    void onEnable() override {
        ++enables;
        throw std::runtime_error("bad enable");
    }
    void onDestroy() override { throw std::runtime_error("bad destroy"); }
};

TEST(HookFailure, LifecycleHooksThatThrowAreLoggedAndTheObjectStillLivesAndDies) {
    Engine e(capturing());
    GameObject& g = e.createUnborn("Fragile", nullptr, -1);
    auto& b = g.addComponent<BadLifecycle>();
    e.bringToLife(g);
    // Creation and enabling have already run and thrown by now; starting waits for the first
    // frame.
    EXPECT_FALSE(b.hasStarted());
    e.frame(1.0f / 60.0f);
    EXPECT_TRUE(b.hasStarted());
    // A throwing enable step still counts as done: the frame does not call it a second time.
    EXPECT_EQ(b.enables, 1);
    ObjectRef ref = g.ref();
    e.destroy(g);
    e.frame(1.0f / 60.0f);
    EXPECT_FALSE(ref);
    for (const char* what : {"creation step", "bad create", "enable step", "bad destroy"})
        EXPECT_TRUE(e.log().contains(what)) << what;
}

}  // namespace
