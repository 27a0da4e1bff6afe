// The surfer on the water: drag steering, the push and its limits, straightening.
#include <gtest/gtest.h>

#include <cmath>

#include "GameWorld.h"

using namespace testing_world;
using engine::Vec3;

namespace {

// Checks how finger input and the race state become sideways moves, forward push and heading for a
// surfer on FlatCourse. Touch calls go straight to the hero, and a physics step or frame then
// applies the result, so positions are read after stepping. Sideways travel is 0.025 units per
// pixel inside a band of 10 units either side. Several push tests use force() as a witness: with
// the finger up it drops by one step when the surfer is pushed and holds still when it is not.
// Race tests must set IsGameStart themselves, because the course starts without a race and the
// surfer then brakes.
struct Drag {
    float startX;
    float dx;
    bool moves;
    int direction;  // the animator's "direction" after the drag
};

class DragStep : public ::testing::TestWithParam<Drag> {};

TEST_P(DragStep, MovesOnlyPastTheThresholdAndInsideTheBand) {
    const Drag d = GetParam();
    FlatCourse c;
    c.hero->gameObject().setPosition({d.startX, c.hero->gameObject().position().y, 0.0f});
    // Lets the physics take over the placed position before the drag starts, so the move is
    // measured from startX.
    c.physicsStep();
    auto& animator = c.hero->gameObject().addComponent<engine::Animator>();
    c.hero->BodyAnimation = animator.ref<engine::Animator>();
    c.hero->touchDown(at(500.0f, 1000.0f));
    c.hero->touchDrag(at(500.0f + d.dx, 1000.0f));
    c.physicsStep();
    const float x = c.hero->gameObject().position().x;
    if (d.moves) {
        // One pixel is worth 0.025 units, so 12 px from x = 9.5 gives 9.5 + 0.3 = 9.8.
        EXPECT_NEAR(x, d.startX + d.dx * 0.025f, 1e-3f);
    } else {
        EXPECT_NEAR(x, d.startX, 1e-3f);
    }
    // Left sets 1, right sets 2, and a drag that is dropped leaves 0, whether it was too short or
    // would have left the band.
    EXPECT_EQ(animator.getInteger("direction"), d.direction);
    // The body leans into the turn through the animator's roll.
    EXPECT_FLOAT_EQ(animator.roll, d.direction == 1 ? 14.0f : d.direction == 2 ? -14.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Hero, DragStep,
                         ::testing::Values(Drag{0.0f, 10.0f, false, 0},  // exactly 10 px
                                           Drag{0.0f, -10.0f, false, 0},
                                           Drag{0.0f, 12.0f, true, 2},  // 0.3 units right
                                           Drag{0.0f, -12.0f, true, 1},
                                           Drag{9.8f, 12.0f, false, 0},  // would reach 10.1
                                           Drag{-9.8f, -12.0f, false, 0},
                                           Drag{9.5f, 12.0f, true, 2}));  // 9.8 stays inside

TEST(Hero, DroppedDragStillMovesTheDragReference) {
    FlatCourse c;
    c.hero->gameObject().setPosition({9.9f, c.hero->gameObject().position().y, 0.0f});
    c.physicsStep();
    c.hero->touchDown(at(100.0f, 0.0f));
    c.hero->touchDrag(at(120.0f, 0.0f));  // dropped at the band edge
    // The first drag asks for 20 x 0.025 = 0.5 units and would reach 10.4, so it is dropped, but
    // its 120 px becomes the new reference. Measured from 100 this drag would be 8 px to the
    // right, under the threshold, and nothing would move.
    c.hero->touchDrag(at(108.0f, 0.0f));  // 12 px left of the moved reference
    c.physicsStep();
    EXPECT_NEAR(c.hero->gameObject().position().x, 9.9f - 0.3f, 1e-3f);
}

TEST(Hero, DragShowsOneSteeringEffect) {
    FlatCourse c;
    engine::Engine& e = c.e();
    engine::GameObject& left = e.createObject("Left", &c.hero->gameObject());
    engine::GameObject& right = e.createObject("Right", &c.hero->gameObject());
    auto& rightParticles = right.addComponent<engine::ParticleEffect>();
    engine::GameObject& spark = e.createObject("Spark", &right);
    auto& sparkParticles = spark.addComponent<engine::ParticleEffect>();
    // Activation alone does not start this child, so finding it playing below shows that the drag
    // starts the effects under the steering object too.
    sparkParticles.playOnEnable = false;
    c.hero->LeftMoveEffect = left.ref();
    c.hero->RightMoveEffect = right.ref();
    c.hero->touchDown(at(0.0f, 0.0f));
    c.hero->touchDrag(at(30.0f, 0.0f));
    EXPECT_TRUE(right.activeSelf());
    EXPECT_FALSE(left.activeSelf());
    EXPECT_TRUE(rightParticles.isPlaying());
    EXPECT_TRUE(sparkParticles.isPlaying());
    c.hero->touchUp(at(30.0f, 0.0f));
    EXPECT_FALSE(right.activeSelf());
    EXPECT_FALSE(left.activeSelf());
}

// The same finger travel at any frame rate and event timing: spaced drags, one per frame, and
// several in one frame (frames without a physics step come up at 60 and 120 Hz).
struct Swipe {
    const char* name;
    float hz;
    int drags;
    float px;           // pointer travel of each drag
    int perFrame;       // drags delivered between two frames
    int framesBetween;  // frames stepped after each batch
    // Works out as drags x px x 0.025, for example 15 x 24 x 0.025 = 9.0, as long as the path
    // stays inside the band.
    float expectedX;
};

// GoogleTest finds this by argument type and shows the case name in messages instead of the raw
// contents of the struct.
void PrintTo(const Swipe& s, std::ostream* os) { *os << s.name; }

class SwipeTravel : public ::testing::TestWithParam<Swipe> {};

TEST_P(SwipeTravel, DependsOnTheFingerOnly) {
    const Swipe s = GetParam();
    FlatCourse c;
    const float dt = 1.0f / s.hz;
    c.hero->touchDown(at(500.0f, 1000.0f));
    c.e().frame(dt);
    float pointer = 500.0f;
    // The counter advances in the inner loop, once per drag, and the limit is tested there too, so
    // a last batch that is not full still stops at the right number.
    for (int i = 0; i < s.drags;) {
        for (int k = 0; k < s.perFrame && i < s.drags; ++k, ++i) {
            pointer += s.px;
            c.hero->touchDrag(at(pointer, 1000.0f));
        }
        for (int f = 0; f < s.framesBetween; ++f) c.e().frame(dt);
    }
    // Extra time after the last drag, since a short frame may hold no physics step and a move
    // could still be waiting to be applied.
    runFor(c.e(), 0.2, dt);
    EXPECT_NEAR(c.hero->gameObject().position().x, s.expectedX, 0.01f);
}

// The band cases ask for 20 drags of 24 px, which is 0.6 units each. Sixteen of them reach 9.6 and
// the next would reach 10.2, so it is dropped and not cut short at 10.
INSTANTIATE_TEST_SUITE_P(
    Hero, SwipeTravel,
    ::testing::Values(Swipe{"Spaced60", 60.0f, 15, 24.0f, 1, 6, 9.0f},
                      Swipe{"EveryFrame60", 60.0f, 15, 24.0f, 1, 1, 9.0f},
                      Swipe{"ThreeAFrame60", 60.0f, 15, 24.0f, 3, 1, 9.0f},
                      Swipe{"EveryFrame30", 30.0f, 15, 24.0f, 1, 1, 9.0f},
                      Swipe{"Spaced30", 30.0f, 15, 24.0f, 1, 3, 9.0f},
                      Swipe{"EveryFrame120", 120.0f, 30, 12.0f, 1, 1, 9.0f},
                      Swipe{"TwoAFrame120", 120.0f, 30, 12.0f, 2, 1, 9.0f},
                      Swipe{"Leftwards120", 120.0f, 15, -24.0f, 1, 1, -9.0f},
                      // Past the band: steps stop at the last one inside, however they come.
                      Swipe{"BandEveryFrame60", 60.0f, 20, 24.0f, 1, 1, 9.6f},
                      Swipe{"BandFiveAFrame30", 30.0f, 20, 24.0f, 5, 1, 9.6f},
                      Swipe{"BandSpaced120", 120.0f, 20, 24.0f, 1, 12, 9.6f}),
    [](const ::testing::TestParamInfo<Swipe>& info) { return std::string(info.param.name); });

// Both calls come before one step and each starts from where the body is now, so the result is 1
// and not 2. Finger drags differ: several in one frame add up, as the swipes above show.
TEST(Hero, RobotMovesKeepTheLastOneWritten) {
    FlatCourse c(0.0f, false);
    c.hero->moveLeftRight(1.0f);
    c.hero->moveLeftRight(1.0f);
    c.physicsStep();
    EXPECT_NEAR(c.hero->gameObject().position().x, 1.0f, 1e-3f);
}

TEST(Hero, MoveLeftRightClampsToTheBandAndIgnoresFlight) {
    FlatCourse c;
    c.hero->gameObject().setPosition({8.0f, c.hero->gameObject().position().y, 0.0f});
    c.physicsStep();
    // 8 + 5 would be 13, and this call stops at the edge of 10, where a finger drag past the band
    // is dropped whole.
    c.hero->moveLeftRight(5.0f);
    c.physicsStep();
    EXPECT_NEAR(c.hero->gameObject().position().x, 10.0f, 1e-3f);
}

TEST(Hero, HeldFingerRaisesThePushAndALiftedOneLowersIt) {
    FlatCourse c;
    c.play->IsGameStart = true;
    // Lifted: the push decays by one step per physics step, from MaxForce down to MinForce.
    int steps = 0;
    // The 0.01 margin absorbs rounding from many small subtractions, and the bound of 400 ends the
    // loop if the push stops falling.
    while (c.hero->force() > c.hero->MinForce + 0.01f && steps < 400) {
        const float before = c.hero->force();
        // Speed is reset before each step so that the forward cap does not switch the push off,
        // which would also freeze the value being counted.
        c.hero->Board->setVelocity(Vec3(0.0f));
        c.physicsStep();
        ASSERT_NEAR(before - c.hero->force(), c.hero->AccelerationForce, 1e-3f) << steps;
        ++steps;
    }
    EXPECT_EQ(steps, 198);
    // Held: it climbs again by the same step and stays at MaxForce.
    c.hero->touchDown(at(500.0f, 1000.0f));
    // 250 steps are more than the 198 it took to come down, so the end value also shows that the
    // climb stops at MaxForce.
    for (int i = 0; i < 250; ++i) {
        c.hero->Board->setVelocity(Vec3(0.0f));
        c.physicsStep();
    }
    EXPECT_FLOAT_EQ(c.hero->force(), c.hero->MaxForce);
}

TEST(Hero, PushAcceleratesAlongTheNoseWithMassIgnored) {
    FlatCourse c;
    c.play->IsGameStart = true;
    c.body->setMass(7.0f);
    c.hero->touchDown(at(0.0f, 0.0f));
    // Starting from rest on water without friction or drag, the whole speed after one step comes
    // from the push. If mass counted, 7 would make it seven times smaller.
    c.hero->Board->setVelocity(Vec3(0.0f));
    c.physicsStep();
    // The push is an acceleration of mForce along +z for one step of 0.02 s.
    EXPECT_NEAR(c.body->velocity().z, c.hero->force() * 0.02f, 1e-3f);
}

TEST(Hero, SpeedExactlyAtTheCapIsStillPushed) {
    FlatCourse c;
    c.play->IsGameStart = true;
    const float cap = c.hero->MaxForwardSpeed;
    c.body->setVelocity({0.0f, 0.0f, cap});
    const float before = c.hero->force();
    c.physicsStep();
    EXPECT_LT(c.hero->force(), before);  // pushed: the lifted-finger push decayed one step

    // Takes the smallest float above the cap, so the pair of checks pins the comparison: equal is
    // pushed, anything greater is not.
    c.body->setVelocity({0.0f, 0.0f, std::nextafter(cap, 100.0f)});
    const float after = c.hero->force();
    c.physicsStep();
    EXPECT_FLOAT_EQ(c.hero->force(), after);  // not pushed
}

TEST(Hero, RobotsArePushedUpToAHigherCap) {
    FlatCourse c(0.0f, false);
    c.play->IsGameStart = true;
    // This speed is past the player's cap, so a push here can only come from the robots' own
    // higher limit.
    c.body->setVelocity({0.0f, 0.0f, c.hero->MaxForwardSpeed + 1.0f});
    const float before = c.hero->force();
    c.physicsStep();
    EXPECT_LT(c.hero->force(), before);
}

TEST(Hero, HeightLimitsAreSixWithTheFingerDownAndFiveWithItUp) {
    // Raising the water to 5.5 puts the surfer at about 5.8, between the two limits, while it
    // still rides on the surface. The clearance above the water therefore does not stop the push.
    FlatCourse c(5.5f);
    c.play->IsGameStart = true;
    const float start = c.hero->force();
    c.physicsStep();
    EXPECT_FLOAT_EQ(c.hero->force(), start) << "finger up above 5: no push";
    c.hero->touchDown(at(0.0f, 0.0f));
    c.body->setVelocity(Vec3(0.0f));
    c.physicsStep();
    // Finger down below 6: pushed (mForce was already at its top, so look at the body).
    EXPECT_GT(c.body->velocity().z, 0.1f);
}

TEST(Hero, NoPushHighAboveTheWater) {
    FlatCourse c;
    c.play->IsGameStart = true;
    c.body->setUseGravity(false);
    // Height 2 is below both height limits, so it is the distance to the water at 0 that holds the
    // push back. Gravity is off to keep the surfer there for the step.
    c.hero->gameObject().setPosition({0.0f, 2.0f, 0.0f});
    c.body->setVelocity(Vec3(0.0f));
    c.hero->touchDown(at(0.0f, 0.0f));
    c.physicsStep();
    EXPECT_NEAR(c.body->velocity().z, 0.0f, 1e-4f);
}

// A course's water is one long box. Riding along all 700 units of it with the finger down,
// the surfer is pushed in every physics step: the ground test never finds it high.
TEST(Hero, RidingALongWaterBoxIsNeverHigh) {
    FlatCourse c(0.0f, true, std::string(SWELL_BINARY_DIR) + "/no-assets", {24.0f, 1.0f, 700.0f});
    c.play->IsGameStart = true;
    c.hero->MaxForwardSpeed = 1e6f;  // no speed cap in the way
    c.hero->gameObject().setPosition({3.7f, c.hero->gameObject().position().y, -90.0f});
    c.body->setVelocity({0.0f, 0.0f, 30.0f});
    c.hero->touchDown(at(0.0f, 0.0f));
    int steps = 0, unpushed = 0;
    while (c.hero->gameObject().position().z < 595.0f && steps < 3000) {
        const float before = c.body->velocity().z;
        c.physicsStep();
        ++steps;
        ASSERT_NEAR(c.hero->gameObject().position().y, 0.3f, 0.05f) << "left the water";
        if (c.body->velocity().z - before < 0.5f * c.hero->force() * 0.02f) ++unpushed;
    }
    EXPECT_LT(steps, 3000);
    EXPECT_EQ(unpushed, 0) << "of " << steps << " steps";
}

TEST(Hero, BrakesWhileNoRaceRuns) {
    FlatCourse c;
    c.body->setVelocity({0.0f, 0.0f, 10.0f});
    c.physicsStep();
    // The course sets the body's drag to 0, so this loss comes from the surfer's own braking: a
    // rate of 1 per second over 0.02 s takes 10 down to 9.8.
    EXPECT_NEAR(c.body->velocity().z, 10.0f * (1.0f - 0.02f), 1e-3f);
}

TEST(Hero, LiftedFingerStraightensWithinFiveDegrees) {
    FlatCourse c;
    engine::GameObject& g = c.hero->gameObject();
    g.setRotation(engine::quatFromEuler({0.0f, 40.0f, 0.0f}));
    c.physicsStep();
    c.hero->touchDown(at(0.0f, 0.0f));
    c.hero->touchUp(at(0.0f, 0.0f));
    // Each frame turns 9 x frame time of the way back; it ends snapped to the course.
    int frames = 0;
    while (engine::angleBetween(g.forward(), engine::kWorldForward) > 1e-3f && frames < 120) {
        c.e().frame(kFrame);
        ++frames;
    }
    EXPECT_LT(frames, 120);
    // At 60 frames a second each frame takes 0.15 of the remaining angle: 40, then 34, 28.9 and
    // 24.6 degrees. More than three frames shows a gradual turn and not an instant one.
    EXPECT_GT(frames, 3);
    EXPECT_NEAR(engine::angleBetween(g.forward(), engine::kWorldForward), 0.0f, 1e-3f);
}

TEST(Hero, SpeedUpEffectShowsOnlyWithTheFingerDown) {
    FlatCourse c;
    engine::GameObject& effect = c.e().createObject("SpeedScreenEffect");
    effect.setActive(false);
    c.play->SpeedScreenEffect = effect.ref();
    c.play->IsGameStart = true;
    c.hero->touchDown(at(0.0f, 0.0f));
    // The effect is switched during the step and not in the touch call, so both checks follow a
    // physics step.
    c.physicsStep();
    EXPECT_TRUE(effect.activeSelf());
    c.hero->touchUp(at(0.0f, 0.0f));
    c.physicsStep();
    EXPECT_FALSE(effect.activeSelf());
}

TEST(Hero, ReachingTheDistanceEndsTheRaceWithSuccessInThatFrame) {
    FlatCourse c;
    engine::GameObject& success = c.e().createObject("Success");
    success.setActive(false);
    c.play->Success = success.ref();
    c.play->IsGameStart = true;
    // Replaces the course's 10000, and placing the surfer at z = 5 then meets the distance
    // exactly, which is enough to finish.
    c.play->TotalDistance = 5.0f;
    c.hero->gameObject().setPosition({0.0f, 0.3f, 5.0f});
    c.e().frame(kFrame);
    EXPECT_TRUE(c.hero->ReachFinishLine);
    EXPECT_FALSE(c.play->IsGameStart);
    EXPECT_TRUE(success.activeSelf());
}

TEST(Hero, BelowTheWaterBeforeARaceOnlyLogs) {
    FlatCourse c;
    engine::GameObject& cont = c.e().createObject("Continue");
    cont.setActive(false);
    c.play->Continue = cont.ref();
    c.body->setUseGravity(false);
    c.hero->gameObject().setPosition({0.0f, -6.0f, 0.0f});
    c.e().log().clearCaptured();
    c.e().frame(kFrame);
    c.e().frame(kFrame);
    // The log was cleared just before and two frames ran, so the message is written once a frame.
    EXPECT_EQ(c.e().log().countOf("Hero is under water"), 2);
    EXPECT_FALSE(cont.activeSelf());
}

}  // namespace
