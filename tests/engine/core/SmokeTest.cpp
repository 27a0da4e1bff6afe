// First checks of the frame order and routines.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
// Takes one behaviour through its whole life, with each hook adding a word to a list, so that the
// list shows the order of the engine's calls. The list must be attached before bringToLife(),
// because the create and enable hooks already write to it. The script waits a second and then
// awaits a child that waits one more frame, so "r2" comes a frame after "r1".
struct Recorder : Behaviour {
    std::vector<std::string>* out = nullptr;
    void onCreate() override { out->push_back("create"); }
    void onEnable() override { out->push_back("enable"); }
    void onFirstActive() override { out->push_back("first"); }
    void onPhysicsStep() override { out->push_back("physics"); }
    void onFrame() override { out->push_back("frame"); }
    void onAfterFrame() override { out->push_back("after"); }
    void ping() { out->push_back("ping"); }
    Routine script() {
        out->push_back("r0");
        co_await wait(1.0f);
        out->push_back("r1");
        co_await child();
        out->push_back("r2");
    }
    Routine child() {
        co_await nextFrame();
        out->push_back("c");
    }
};
}  // namespace

TEST(Smoke, FrameOrderAndRoutine) {
    Engine e;
    e.types().component<Recorder>("Recorder").operation("ping", &Recorder::ping);
    std::vector<std::string> log;
    GameObject& o = e.createUnborn("a", nullptr, -1);
    auto& r = o.addComponent<Recorder>();
    r.out = &log;
    e.bringToLife(o);
    EXPECT_EQ(log, (std::vector<std::string>{"create", "enable"}));
    log.clear();
    e.frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "physics", "frame", "after"}));
    log.clear();
    r.startRoutine(r.script());
    r.invoke("ping", 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"r0"}));
    int frames = 0;
    // The limit of 200 frames ends the loop if the routine never resumes; the count below then
    // fails.
    while (std::find(log.begin(), log.end(), "r1") == log.end() && frames < 200) {
        e.frame(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    e.frame(1.0f / 60.0f);
    EXPECT_NE(std::find(log.begin(), log.end(), "r2"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "ping"), log.end());
    ObjectRef h = o.ref();
    e.destroy(o);
    // destroy() only schedules the removal: the reference stays valid until the next frame has
    // run.
    EXPECT_TRUE(h);
    e.frame(0.01f);
    EXPECT_FALSE(h);
}
