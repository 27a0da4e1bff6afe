// The order in which the engine runs behaviour steps, module hooks and destroys within frames.
#include <gtest/gtest.h>

#include "Probe.h"

using namespace engine;
using probe::Journal;
using probe::Probe;
using Lines = std::vector<std::string>;

namespace {

// Writes the module hooks into the same journal as the behaviours.
class ModuleProbe : public EngineModule {
public:
    explicit ModuleProbe(Journal& j) : mJournal(j) {}
    void onFrameBegin(Engine&) override { mJournal.add("m.begin"); }
    void onSimulate(Engine&, float) override { mJournal.add("m.simulate"); }
    void onInput(Engine&) override { mJournal.add("m.input"); }
    void onAnimate(Engine&, float) override { mJournal.add("m.animate"); }
    void onDraw(Engine&) override { mJournal.add("m.draw"); }
    void onFrameEnd(Engine&) override { mJournal.add("m.end"); }

private:
    // Not owned: the journal must outlive the engine that holds this module.
    Journal& mJournal;
};

// Gives each test one engine and one journal. A Probe writes "label.step" as its steps run, and
// j.take() hands over the lines written since the last call, so a test clears the journal with it
// before the part it wants to compare.
class FrameOrder : public ::testing::Test {
protected:
    FrameOrder() { probe::registerProbe(e); }
    // `configure` runs before the probe's enable step, so a probe switched off there never writes
    // "enable" on creation.
    Probe& add(const std::string& label, GameObject* parent = nullptr,
               const std::function<void(Probe&)>& configure = {}) {
        return probe::addProbe(e, j, label, parent, configure);
    }
    Journal j;  // outlives the engine, whose shutdown still writes destroy steps
    Engine e;
};

// Overrides the frame step only; the engine learns that it has no other step to call.
class FrameOnly : public Behaviour {
public:
    std::string label;
    // onFrame uses this unchecked, so it has to be set before the first frame.
    Journal* journal = nullptr;
    void onFrame() override { journal->add(label + ".frame"); }
};

}  // namespace

TEST_F(FrameOrder, CreationRunsCreateAndEnableAtOnceAndFirstActiveInTheNextFrame) {
    add("a");
    EXPECT_EQ(j.take(), (Lines{"a.create", "a.enable"}));
    // 0.02 s is exactly one physics step, which is why each probe writes one physics line per
    // frame in these tests.
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"a.first", "a.physics", "a.frame", "a.after"}));
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"a.physics", "a.frame", "a.after"}));
}

TEST_F(FrameOrder, OneFrameRunsEveryStepInItsPlace) {
    e.addModule(std::make_unique<ModuleProbe>(j));
    Probe& a = add("a");
    add("b");
    // Uses up the first-active steps, so that the compared frame shows only the regular ones.
    e.frame(0.02f);
    j.take();
    // The probe comes in as a parameter because the coroutine keeps its parameters, while captures
    // would die with the temporary lambda. The body stops at nextFrame and goes on in the next
    // frame, between the frame steps and the after steps.
    RoutineId r = a.startRoutine([](Probe& p) -> Routine {
        co_await nextFrame();
        p.note("routine");
    }(a));
    ASSERT_NE(r.value, 0u);
    // Even with no delay the call waits for its place in the frame, behind the routines.
    a.invoke("ping", 0.0f);
    // The destroy is only a request: a still gets its routine, its ping and its after step, and
    // goes between drawing and the end of the frame.
    a.frameDo = [](Probe& p) { p.engine().destroy(p.gameObject()); };
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"m.begin", "a.physics", "b.physics", "m.simulate", "m.input",
                               "a.frame", "b.frame", "a.routine", "a.ping", "m.animate", "a.after",
                               "b.after", "m.draw", "a.disable", "a.destroy", "m.end"}));
}

TEST_F(FrameOrder, BehavioursRunInCreationOrderAlsoAcrossTheHierarchy) {
    Probe& parent = add("p");
    add("q");
    add("c", &parent.gameObject());
    e.frame(0.02f);
    j.take();
    e.frame(0.02f);
    // c is a child of p but was created after q, so it runs last: creation order counts, not the
    // tree.
    EXPECT_EQ(j.take(), (Lines{"p.physics", "q.physics", "c.physics", "p.frame", "q.frame",
                               "c.frame", "p.after", "q.after", "c.after"}));
}

TEST_F(FrameOrder, ABehaviourThatStartsLateRunsInItsCreationPlace) {
    Probe& a = add("a", nullptr, [](Probe& p) { p.setEnabled(false); });
    add("b");
    GameObject& later = e.createObject("c");
    // Inactive before the probe is added, so c gets neither its create nor its enable step yet.
    later.setActive(false);
    Probe& c = later.addComponent<Probe>();
    c.label = "c";
    c.journal = &j;
    add("d");
    e.frame(0.02f);
    j.take();
    later.setActive(true);
    a.setEnabled(true);
    e.frame(0.02f);
    // The first-active steps follow the order of enabling, c before a, while all later steps go
    // back to creation order.
    EXPECT_EQ(j.take(),
              (Lines{"c.create", "c.enable", "a.enable", "c.first", "a.first", "a.physics",
                     "b.physics", "c.physics", "d.physics", "a.frame", "b.frame", "c.frame",
                     "d.frame", "a.after", "b.after", "c.after", "d.after"}));
}

TEST_F(FrameOrder, ABehaviourWithOnlySomeStepsKeepsItsPlaceInThoseAndCanStillBeDestroyed) {
    add("a");
    GameObject& o = e.createObject("f");
    FrameOnly& f = o.addComponent<FrameOnly>();
    f.label = "f";
    f.journal = &j;
    Probe& b = add("b");
    j.take();
    // f appears once, between a and b in the frame steps, because it was created between them.
    const Lines steps = {"a.physics", "b.physics", "a.frame", "f.frame",
                         "b.frame",   "a.after",   "b.after"};
    e.frame(0.02f);
    Lines first = {"a.first", "b.first"};
    first.insert(first.end(), steps.begin(), steps.end());
    EXPECT_EQ(j.take(), first);
    // Later frames no longer call the steps it left alone, and the order stays.
    for (int frame = 0; frame < 2; ++frame) {
        e.frame(0.02f);
        EXPECT_EQ(j.take(), steps) << "frame " << frame;
    }
    // Taking f out must not shift or skip its neighbours; b then runs new work to show that it is
    // still called.
    e.destroyImmediate(o);
    b.frameDo = [](Probe& self) { self.note("still"); };
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"a.physics", "b.physics", "a.frame", "b.frame", "b.still", "a.after",
                               "b.after"}));
}

TEST_F(FrameOrder, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b", &a);
    GameObject& c = e.createObject("c", &b);
    GameObject& d = e.createObject("d");
    // The action, followed by the state expected of each of the four objects after it.
    struct Change {
        std::function<void()> apply;
        bool a, b, c, d;
    };
    // The changes build on each other. At index 4 a comes back on, yet b stays off because its own
    // flag was cleared at index 2, and c stays off under b. At index 8 b leaves the inactive d, so
    // b and c are active again.
    const std::vector<Change> changes = {
        {[&] { a.setActive(false); }, false, false, false, true},
        {[&] { c.setParent(&d); }, false, false, true, true},
        {[&] { b.setActive(false); }, false, false, true, true},
        {[&] { c.setParent(&b); }, false, false, false, true},
        {[&] { a.setActive(true); }, true, false, false, true},
        {[&] { b.setParent(&d); }, true, false, false, true},
        {[&] { b.setActive(true); }, true, true, true, true},
        {[&] { d.setActive(false); }, true, false, false, false},
        {[&] { b.setParent(nullptr); }, true, true, true, false},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].apply();
        // All four are checked after each change, which also catches an object that changed when
        // it should not have.
        EXPECT_EQ(a.activeInHierarchy(), changes[i].a) << "after change " << i;
        EXPECT_EQ(b.activeInHierarchy(), changes[i].b) << "after change " << i;
        EXPECT_EQ(c.activeInHierarchy(), changes[i].c) << "after change " << i;
        EXPECT_EQ(d.activeInHierarchy(), changes[i].d) << "after change " << i;
    }
    GameObject& born = e.createObject("born", &d);  // under an inactive parent
    EXPECT_FALSE(born.activeInHierarchy());
    d.setActive(true);
    EXPECT_TRUE(born.activeInHierarchy());
}

// The two bounds hold for each single frame, the total for the whole run.
struct StepCase {
    float dt;
    int frames;
    int fewestPerFrame;
    int mostPerFrame;
    int total;
};

class PhysicsSteps : public ::testing::TestWithParam<StepCase> {};

// A step takes 0.02 s and time left over is carried to the next frame. Frames of 0.05 s hold two
// and a half steps, so they run 2 or 3 and come to 50 over 20 frames.
TEST_P(PhysicsSteps, FrameTimeDecidesHowManyStepsRun) {
    const StepCase c = GetParam();
    Journal j;
    Engine e;
    int steps = 0;
    Probe& p = probe::addProbe(e, j, "a");
    p.physicsDo = [&](Probe&) { ++steps; };
    int total = 0;
    for (int f = 0; f < c.frames; ++f) {
        steps = 0;
        e.frame(c.dt);
        EXPECT_GE(steps, c.fewestPerFrame) << "frame " << f;
        EXPECT_LE(steps, c.mostPerFrame) << "frame " << f;
        total += steps;
    }
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(e.time().fixedStepCount, static_cast<std::uint64_t>(c.total));
}

// In the last row 10 s would need 500 steps, but each frame stops at 8, which makes 24 in three
// frames.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsSteps,
    ::testing::Values(StepCase{1.0f / 60.0f, 60, 0, 1, 50},  // one second at 60 fps
                      StepCase{0.05f, 20, 2, 3, 50},         // one second at 20 fps
                      StepCase{0.02f, 50, 1, 1, 50},         // exactly one step a frame
                      StepCase{0.01f, 10, 0, 1, 5}, StepCase{0.0f, 5, 0, 0, 0},
                      StepCase{10.0f, 3, 8, 8, 24}));  // capped at maxStepsPerFrame

TEST(PhysicsStepsCap, TimeBeyondTheCapIsDroppedNotCaughtUpLater) {
    Journal j;
    Engine e;
    int steps = 0;
    Probe& p = probe::addProbe(e, j, "a");
    p.physicsDo = [&](Probe&) { ++steps; };
    // 5 s would be 250 steps.
    e.frame(5.0f);
    EXPECT_EQ(steps, e.time().maxStepsPerFrame);
    steps = 0;
    e.frame(0.02f);
    // One step for 0.02 s shows that none of the dropped time was kept.
    EXPECT_EQ(steps, 1);
}

TEST(PhysicsStepsCap, BadFrameTimesCountAsZero) {
    Journal j;
    Engine e;
    int steps = 0;
    Probe& p = probe::addProbe(e, j, "a");
    p.physicsDo = [&](Probe&) { ++steps; };
    for (float dt :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        e.frame(dt);
    EXPECT_EQ(steps, 0);
    // The clock must stay put as well: a NaN or an infinity added to it once would spoil the time
    // for good.
    EXPECT_EQ(e.time().time, 0.0);
}

TEST_F(FrameOrder, ObjectCreatedInAPhysicsStepStartsBeforeItsFirstStep) {
    Probe& a = add("a");
    e.frame(0.02f);
    j.take();
    a.physicsDo = [this](Probe& self) {
        self.physicsDo = {};
        add("b");
    };
    // b is created in the first step and does not join it; its first-active step runs before the
    // second. The hook has cleared itself by then, so only one b is made.
    e.frame(0.04f);  // two physics steps
    EXPECT_EQ(j.take(), (Lines{"a.physics", "b.create", "b.enable", "b.first", "a.physics",
                               "b.physics", "a.frame", "b.frame", "a.after", "b.after"}));
}

TEST_F(FrameOrder, ObjectCreatedInAFrameStepStartsBeforeTheAfterFrameStep) {
    Probe& a = add("a");
    e.frame(0.02f);
    j.take();
    a.frameDo = [this](Probe& self) {
        self.frameDo = {};
        add("b");
    };
    e.frame(0.02f);
    // b misses the frame step it was created in, but is started in time for the after step.
    EXPECT_EQ(j.take(), (Lines{"a.physics", "a.frame", "b.create", "b.enable", "b.first", "a.after",
                               "b.after"}));
    e.frame(0.02f);
    EXPECT_EQ(j.take(),
              (Lines{"a.physics", "b.physics", "a.frame", "b.frame", "a.after", "b.after"}));
}

TEST_F(FrameOrder, ObjectCreatedInAnAfterFrameStepStartsAtTheNextFrame) {
    Probe& a = add("a");
    e.frame(0.02f);
    j.take();
    a.afterDo = [this](Probe& self) {
        self.afterDo = {};
        add("b");
    };
    e.frame(0.02f);
    // Nothing starts new objects after this point of the frame, so b.first opens the next one.
    EXPECT_EQ(j.take(), (Lines{"a.physics", "a.frame", "a.after", "b.create", "b.enable"}));
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"b.first", "a.physics", "b.physics", "a.frame", "b.frame", "a.after",
                               "b.after"}));
}

TEST_F(FrameOrder, ObjectCreatedInFirstActiveStartsInTheSamePass) {
    // `configure` only stores the hook; b is created later, while the engine is going through the
    // first-active steps, and that same pass must pick it up.
    add("a", nullptr, [this](Probe& p) { p.firstDo = [this](Probe&) { add("b"); }; });
    e.frame(0.02f);
    EXPECT_EQ(j.take(),
              (Lines{"a.create", "a.enable", "a.first", "b.create", "b.enable", "b.first",
                     "a.physics", "b.physics", "a.frame", "b.frame", "a.after", "b.after"}));
}

TEST_F(FrameOrder, ObjectDestroyedImmediatelyMidStepIsSkippedForTheRestOfTheStep) {
    Probe& a = add("a");
    Probe& b = add("b");
    // The reference turns empty when its object is destroyed, which the last check relies on.
    ObjectRef bRef = b.gameObject().ref();
    e.frame(0.02f);
    j.take();
    a.physicsDo = [&](Probe& self) {
        self.physicsDo = {};
        self.engine().destroyImmediate(*bRef);
    };
    e.frame(0.02f);
    // The disable and destroy steps run inside a's physics step, and b's own turn, still to come
    // in that step, is dropped.
    EXPECT_EQ(j.take(), (Lines{"a.physics", "b.disable", "b.destroy", "a.frame", "a.after"}));
    EXPECT_FALSE(bRef);
}

TEST_F(FrameOrder, ObjectDestroyingItselfMidStepFinishesThatCallSafely) {
    Probe& a = add("a");
    add("b");
    e.frame(0.02f);
    j.take();
    a.physicsDo = [](Probe& self) {
        self.engine().destroyImmediate(self.gameObject());
        // The memory stays until the end of the frame: the rest of this call is safe.
        self.note(self.gameObject().name() + "-still-readable");
    };
    e.frame(0.02f);
    // a's disable and destroy steps run before destroyImmediate returns, and a has no frame or
    // after step any more.
    EXPECT_EQ(j.take(), (Lines{"a.physics", "a.disable", "a.destroy", "a.a-still-readable",
                               "b.physics", "b.frame", "b.after"}));
}

TEST_F(FrameOrder, DeferredDestroyTakesEffectAfterEveryStepOfTheFrame) {
    Probe& a = add("a");
    add("b");
    e.frame(0.02f);
    j.take();
    a.physicsDo = [](Probe& self) {
        self.physicsDo = {};
        self.engine().destroy(self.gameObject());
    };
    e.frame(0.02f);
    // Unlike destroyImmediate, the request leaves a running to the end of the frame, although it
    // was made in the first step.
    EXPECT_EQ(j.take(), (Lines{"a.physics", "b.physics", "a.frame", "b.frame", "a.after", "b.after",
                               "a.disable", "a.destroy"}));
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"b.physics", "b.frame", "b.after"}));
}

TEST_F(FrameOrder, ADestroyRequestedByADestroyHookTakesEffectInTheSameFrame) {
    Probe& b = add("b");
    ObjectRef bRef = b.gameObject().ref();
    add("a", nullptr,
        [&](Probe& a) { a.destroyDo = [&](Probe& self) { self.engine().destroy(*bRef); }; });
    // The label passed to add() is also the object's name, so find() can look it up.
    Probe& a = *e.find("a")->getComponent<Probe>();
    e.frame(0.02f);
    e.destroy(a.gameObject());
    j.take();
    e.frame(0.02f);
    // The destroy asked for before the frame still lets a run all its steps. The one that a's hook
    // asks for is carried out in the same round, without b getting another frame.
    EXPECT_EQ(j.take(), (Lines{"b.physics", "a.physics", "b.frame", "a.frame", "b.after", "a.after",
                               "a.disable", "a.destroy", "b.disable", "b.destroy"}));
    EXPECT_FALSE(bRef);
}

TEST_F(FrameOrder, DestroyingAParentTakesItsChildrenFirst) {
    Probe& p = add("p");
    add("c", &p.gameObject());
    e.frame(0.02f);
    j.take();
    e.destroyImmediate(p.gameObject());
    // The child goes first, so its hooks can still reach a parent whose own destroy step has not
    // run.
    EXPECT_EQ(j.take(), (Lines{"c.disable", "c.destroy", "p.disable", "p.destroy"}));
    // The count drops at once, without waiting for a frame to free the memory.
    EXPECT_EQ(e.objectCount(), 0u);
}

TEST_F(FrameOrder, ADestroyHookThatDestroysItsParentAgainDestroysEachObjectOnce) {
    Probe& p = add("p");
    add("c", &p.gameObject(), [](Probe& c) {
        c.destroyDo = [](Probe& self) {
            // This enters the destroy of p a second time while the first is still busy with its
            // child; the lines below must nevertheless show each step once.
            self.engine().destroyImmediate(*self.gameObject().parent());
            self.engine().createObject("late", self.gameObject().parent());
        };
    });
    e.frame(0.02f);
    j.take();
    e.destroyImmediate(p.gameObject());
    EXPECT_EQ(j.take(), (Lines{"c.disable", "c.destroy", "p.disable", "p.destroy"}));
    // "late" asked for a destroyed parent and became a root instead of a leaked child.
    EXPECT_NE(e.find("late"), nullptr);
    EXPECT_EQ(e.objectCount(), 1u);
    // Lets the engine free the destroyed objects, where one released twice would show.
    e.frame(0.02f);
}

TEST_F(FrameOrder, DisabledBehaviourGetsCreationButNoFirstActiveUntilEnabled) {
    Probe& a = add("a", nullptr, [](Probe& p) { p.setEnabled(false); });
    // The create step does not depend on the enabled flag; the enable step does.
    EXPECT_EQ(j.take(), (Lines{"a.create"}));
    e.frame(0.02f);
    e.frame(0.02f);
    EXPECT_EQ(j.take(), Lines{});
    EXPECT_FALSE(a.hasStarted());
    a.setEnabled(true);
    // Enabling runs its step at once, outside any frame, while the first-active step waits for the
    // next frame.
    EXPECT_EQ(j.take(), (Lines{"a.enable"}));
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"a.first", "a.physics", "a.frame", "a.after"}));
}

TEST_F(FrameOrder, BehaviourDisabledBeforeItsFirstFrameStartsOnlyWhenEnabledAgain) {
    Probe& a = add("a");
    a.setEnabled(false);
    e.frame(0.02f);
    // The pending first-active step is held back by the disable, not lost: the lines below show it
    // after the next enable, and without a second create.
    EXPECT_EQ(j.take(), (Lines{"a.create", "a.enable", "a.disable"}));
    a.setEnabled(true);
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"a.enable", "a.first", "a.physics", "a.frame", "a.after"}));
}

TEST_F(FrameOrder, DeactivatingRunsDisableStepsAndReactivatingRunsEnableSteps) {
    Probe& p = add("p");
    Probe& c = add("c", &p.gameObject());
    e.frame(0.02f);
    j.take();
    p.gameObject().setActive(false);
    // Deactivation goes from parent to child, the reverse of destruction.
    EXPECT_EQ(j.take(), (Lines{"p.disable", "c.disable"}));
    // Neither component was switched off itself: the inactive object above them is enough.
    EXPECT_FALSE(p.isActiveAndEnabled());
    EXPECT_FALSE(c.isActiveAndEnabled());
    e.frame(0.02f);
    EXPECT_EQ(j.take(), Lines{});
    p.gameObject().setActive(true);
    EXPECT_EQ(j.take(), (Lines{"p.enable", "c.enable"}));
    e.frame(0.02f);  // no second first-active step
    EXPECT_EQ(j.take(),
              (Lines{"p.physics", "c.physics", "p.frame", "c.frame", "p.after", "c.after"}));
}

TEST_F(FrameOrder, AChildInactiveOnItsOwnStaysUntouchedByItsParentsActivation) {
    Probe& p = add("p");
    Probe& c = add("c", &p.gameObject());
    c.gameObject().setActive(false);
    j.take();
    p.gameObject().setActive(false);
    p.gameObject().setActive(true);
    // c keeps its own inactive flag, so the parent's change makes no difference to it and writes
    // no line.
    EXPECT_EQ(j.take(), (Lines{"p.disable", "p.enable"}));
}

TEST_F(FrameOrder, ObjectInactiveAtCreationGetsItsCreationStepWhenFirstActivated) {
    GameObject& o = e.createUnborn("a", nullptr, -1);
    Probe& a = o.addComponent<Probe>();
    a.label = "a";
    a.journal = &j;
    // Switched off while still unborn, so bringToLife finds it inactive and runs no step.
    o.setActive(false);
    e.bringToLife(o);
    e.frame(0.02f);
    EXPECT_EQ(j.take(), Lines{});
    o.setActive(true);
    // The first activation makes up for the create step before enabling.
    EXPECT_EQ(j.take(), (Lines{"a.create", "a.enable"}));
    e.frame(0.02f);
    EXPECT_EQ(j.take(), (Lines{"a.first", "a.physics", "a.frame", "a.after"}));
}

TEST_F(FrameOrder, AnEnableHookThatDeactivatesItsObjectLeavesTheRestDisabled) {
    GameObject& o = e.createUnborn("o", nullptr, -1);
    Probe& first = o.addComponent<Probe>();
    first.label = "x";
    first.journal = &j;
    Probe& second = o.addComponent<Probe>();
    second.label = "y";
    second.journal = &j;
    e.bringToLife(o);
    o.setActive(false);
    j.take();
    // Set only after the object has lived through one activation, so the hook acts on the next
    // one.
    first.enableDo = [](Probe& self) { self.gameObject().setActive(false); };
    o.setActive(true);
    // The object goes inactive between its two behaviours: x is disabled again, and y, whose turn
    // had not come, gets neither step.
    EXPECT_EQ(j.take(), (Lines{"x.enable", "x.disable"}));
    EXPECT_FALSE(second.isActiveAndEnabled());
}

TEST_F(FrameOrder, ComponentsAddedToADestroyedObjectNeverRun) {
    Probe& a = add("a");
    GameObject& o = a.gameObject();
    e.frame(0.02f);
    e.destroyImmediate(o);
    j.take();
    // The object's memory lasts until the end of the next frame, so the call still works, but the
    // new component is born destroyed and none of its hooks run.
    Probe& late = o.addComponent<Probe>();
    late.label = "late";
    late.journal = &j;
    EXPECT_TRUE(late.isDestroyed());
    e.frame(0.02f);  // frees the object and the late component with it
    EXPECT_EQ(j.take(), Lines{});
}

TEST_F(FrameOrder, ShuttingTheEngineDownRunsDestroyHooksThatMayStillUseRoutines) {
    // A separate engine that the test can end itself; the fixture's journal outlives it and
    // receives the last lines.
    auto engine = std::make_unique<Engine>();
    probe::registerProbe(*engine);
    Probe& a = probe::addProbe(*engine, j, "a");
    a.destroyDo = [](Probe& self) {
        self.stopAllRoutines();
        // Creating an object while the engine closes must neither fail nor add a line.
        self.engine().createObject("made-while-closing");
    };
    engine->frame(0.02f);
    j.take();
    engine.reset();
    // Closing the engine writes no "a.disable", unlike destroying a single object.
    EXPECT_EQ(j.take(), (Lines{"a.destroy"}));
}
