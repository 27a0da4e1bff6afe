// Handles to objects and behaviours read empty once their target is destroyed, however it goes.
#include <gtest/gtest.h>

#include "Probe.h"

using namespace engine;
using probe::Journal;
using probe::Probe;

namespace {

// Takes handles to live objects and behaviours, destroys the targets by different routes, and runs
// frames to see when the handles turn empty. The table test sends a parent and its child through
// three kinds of request; the others cover a request from inside a frame, the loss of a whole
// scene and repeated requests. The Journal is declared before the Engine so that it outlives it,
// because probes write to it through a plain pointer.
enum class Way { EndOfFrame, Immediate, AfterDelay };

struct HandleCase {
    const char* name;
    Way way;
    int framesStillValid;  // frames of 1/60 s after the request during which handles still read
};

class HandlesEmpty : public ::testing::TestWithParam<HandleCase> {};

}  // namespace

TEST_P(HandlesEmpty, AfterTheirObjectIsDestroyed) {
    const HandleCase c = GetParam();
    Journal j;
    Engine e;
    Probe& p = probe::addProbe(e, j, "p");
    Probe& child = probe::addProbe(e, j, "c", &p.gameObject());
    e.frame(1.0f / 60.0f);

    ObjectRef object = p.gameObject().ref();
    Ref<Behaviour> behaviour = p.ref<Behaviour>();
    Ref<Probe> childBehaviour = child.ref<Probe>();
    ObjectRef childObject = child.gameObject().ref();

    switch (c.way) {
        case Way::EndOfFrame: e.destroy(p.gameObject()); break;
        case Way::Immediate: e.destroyImmediate(p.gameObject()); break;
        case Way::AfterDelay: e.destroy(p.gameObject(), 0.5f); break;
    }
    // Each pass checks before it runs its frame, so 29 passes look after 0 to 28 frames.
    for (int f = 0; f < c.framesStillValid; ++f) {
        ASSERT_TRUE(object) << "frame " << f;
        ASSERT_TRUE(childBehaviour) << "frame " << f;
        e.frame(1.0f / 60.0f);
    }
    // A pending request is carried out in this frame: the first one for EndOfFrame, the 30th for
    // AfterDelay, as 30 / 60 = 0.5 s. Immediate skips it, so its handles must be empty with no
    // frame run.
    if (c.way != Way::Immediate) e.frame(1.0f / 60.0f);
    EXPECT_FALSE(object);
    EXPECT_FALSE(behaviour);
    EXPECT_FALSE(childBehaviour);
    EXPECT_FALSE(childObject);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(e.objectCount(), 0u);
    e.frame(1.0f / 60.0f);  // memory goes; the handles stay empty
    EXPECT_FALSE(object);
    EXPECT_FALSE(childBehaviour);
}

INSTANTIATE_TEST_SUITE_P(Table, HandlesEmpty,
                         ::testing::Values(HandleCase{"EndOfFrame", Way::EndOfFrame, 0},
                                           HandleCase{"Immediate", Way::Immediate, 0},
                                           HandleCase{"AfterDelay", Way::AfterDelay, 29}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Handles, DeferredDestroyKeepsTheHandleValidUntilTheEndOfThatFrame) {
    Journal j;
    Engine e;
    bool readDuringFrame = false;
    Probe& p = probe::addProbe(e, j, "p");
    ObjectRef handle = p.gameObject().ref();
    p.frameDo = [&](Probe& self) { self.engine().destroy(self.gameObject()); };
    // Runs later in the same frame than the destroy request; the flag starts false, so a skipped
    // step fails the test too.
    p.afterDo = [&](Probe&) { readDuringFrame = static_cast<bool>(handle); };
    e.frame(0.02f);
    EXPECT_TRUE(readDuringFrame);
    EXPECT_FALSE(handle);
}

TEST(Handles, DestroyingASceneEmptiesTheHandlesOfAllItsObjects) {
    Journal j;
    Engine e;
    const SceneId s = e.createScene("stage");
    GameObject& root = e.createObject("Stage", nullptr, s);
    GameObject& kid = e.createObject("Finishline", &root);
    ObjectRef r = root.ref();
    ObjectRef k = kid.ref();
    EXPECT_EQ(e.find("Stage/Finishline"), &kid);
    // No frame runs before the checks, so the handles must be empty on return.
    e.destroyScene(s);
    EXPECT_FALSE(r);
    EXPECT_FALSE(k);
    EXPECT_EQ(e.find("Stage/Finishline"), nullptr);
    EXPECT_EQ(e.scene(s), nullptr);
    e.frame(0.02f);
}

TEST(Handles, ARepeatedDestroyRequestIsHarmless) {
    Journal j;
    Engine e;
    Probe& p = probe::addProbe(e, j, "p");
    ObjectRef handle = p.gameObject().ref();
    e.destroy(p.gameObject());
    e.destroy(p.gameObject(), 1.0f);
    e.destroyImmediate(p.gameObject());
    // 70 frames are about 1.17 s, enough for the outstanding 1 s request to fall due after the
    // object has gone.
    for (int f = 0; f < 70; ++f) e.frame(1.0f / 60.0f);
    EXPECT_EQ(j.count("p.destroy"), 1);
    EXPECT_FALSE(handle);
}
