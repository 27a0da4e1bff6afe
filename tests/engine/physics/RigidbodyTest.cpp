// Rigidbody: force modes, position moves, frozen rotation, kinematic hold, following the object.
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsScene.h"

namespace physics_test {
namespace {

using engine::ForceMode;

// Checks how a body's motion answers to pushes, moves, frozen axes and field changes, mostly by
// comparing it with values worked out by hand for steps of 0.02 s. The tests build bodies through
// PhysicsScene, change them between steps and read velocity or position back after the next one.
// Gravity is off where it would blur the number under test. Parameterised tests cover the force
// modes and the combinations of frozen axes, and a longer run checks that the simulation is
// repeatable bit for bit.
struct ForceCase {
    ForceMode mode;
    float mass;
    float expectedGain;  // of a push of 2 along x, after one step
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, VelocityGrowsByTheModesAmountInOneStep) {
    const ForceCase c = GetParam();
    PhysicsScene s;
    auto& rb = s.boxBody("Box", {0.0f, 0.0f, 0.0f}, Vec3(1.0f), c.mass, false);
    s.step();
    // Starting from 1 instead of 0 shows that the push is added to the velocity and does not
    // replace it.
    rb.setVelocity({1.0f, 0.0f, 0.0f});
    rb.addForce({2.0f, 0.0f, 0.0f}, c.mode);
    s.step();
    EXPECT_NEAR(rb.velocity().x, 1.0f + c.expectedGain, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-6f);
    // The push lasts one step only.
    s.step();
    EXPECT_NEAR(rb.velocity().x, 1.0f + c.expectedGain, 1e-5f);
}

// With a push of 2, Acceleration gives 2 * 0.02 = 0.04 and VelocityChange gives 2, whatever the
// mass. Force divides by mass, 2 / 2 * 0.02 = 0.02, and so does Impulse, 2 / 4 = 0.5. Masses 1 and
// 7 are there to prove that the first two modes ignore mass.
INSTANTIATE_TEST_SUITE_P(Rigidbody, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Acceleration, 1.0f, 2.0f * kStep},
                                           ForceCase{ForceMode::Acceleration, 7.0f, 2.0f * kStep},
                                           ForceCase{ForceMode::VelocityChange, 1.0f, 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 7.0f, 2.0f},
                                           ForceCase{ForceMode::Force, 2.0f, kStep},
                                           ForceCase{ForceMode::Impulse, 4.0f, 0.5f}));

TEST(Rigidbody, VelocityChangeShowsAtOnceAccelerationOnlyAfterTheStep) {
    PhysicsScene s;
    auto& rb = s.boxBody("Box", Vec3(0.0f), Vec3(1.0f), 1.0f, false);
    rb.addForce({0.0f, 0.0f, 3.0f}, ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(rb.velocity().z, 3.0f);
    rb.addForce({0.0f, 0.0f, 50.0f}, ForceMode::Acceleration);
    // The acceleration is held back until the step, so reading the velocity now still gives the
    // old value.
    EXPECT_FLOAT_EQ(rb.velocity().z, 3.0f);
    s.step();
    // The step adds 50 * 0.02 = 1 to the 3 already there.
    EXPECT_NEAR(rb.velocity().z, 4.0f, 1e-5f);
}

TEST(Rigidbody, FallsUnderDefaultGravityAndDragSlowsIt) {
    PhysicsScene s;
    EXPECT_EQ(s.world.gravity(), Vec3(0.0f, -9.81f, 0.0f));
    auto& falling = s.boxBody("Falling", Vec3(0.0f), Vec3(1.0f));
    auto& dragged = s.boxBody("Dragged", {5.0f, 0.0f, 0.0f}, Vec3(1.0f), 1.0f, false);
    dragged.setDrag(2.0f);
    dragged.setVelocity({10.0f, 0.0f, 0.0f});
    s.step();
    EXPECT_NEAR(falling.velocity().y, -9.81f * kStep, 1e-5f);
    // Drag removes the fraction drag * step, here 4 percent, so 10 becomes 9.6. An exponential
    // decay would give about 9.608, which the tolerance rejects.
    EXPECT_NEAR(dragged.velocity().x, 10.0f * (1.0f - 2.0f * kStep), 1e-4f);
}

TEST(Rigidbody, MovePositionStartsTheNextStepAtTheTargetKeepingVelocity) {
    PhysicsScene s;
    s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    auto& rb = s.boxBody("Board", {0.0f, 3.0f, 0.0f}, Vec3(1.0f));
    rb.setVelocity({1.0f, 0.0f, 4.0f});
    // The target is 2 units away in x and in z. Reaching it by velocity would take 100 units per
    // second on each axis, so the velocity checks below would expose such a move.
    rb.movePosition({2.0f, 3.0f, 5.0f});
    EXPECT_EQ(rb.gameObject().position(), Vec3(0.0f, 3.0f, 0.0f));  // not before the step
    s.step();
    // The step runs from the target with the body's own velocity, so the move costs no run.
    const Vec3 v = rb.velocity();
    const Vec3 p = rb.gameObject().position();
    EXPECT_NEAR(p.x, 2.0f + 1.0f * kStep, 1e-4f);
    // Position advances with the velocity already updated in this step: -0.1962 * 0.02 puts the
    // body about 0.004 below the target.
    EXPECT_NEAR(p.y, 3.0f + v.y * kStep, 1e-4f);
    EXPECT_NEAR(p.z, 5.0f + 4.0f * kStep, 1e-4f);
    EXPECT_NEAR(v.x, 1.0f, 1e-4f);
    EXPECT_NEAR(v.y, -9.81f * kStep, 1e-4f);
    EXPECT_NEAR(v.z, 4.0f, 1e-4f);

    // Resting on the ground, a sideways move lands where it was asked to.
    s.step(100);
    const Vec3 rest = rb.gameObject().position();
    rb.movePosition({rest.x + 0.3f, rest.y, rest.z});
    s.step();
    EXPECT_NEAR(rb.gameObject().position().x, rest.x + 0.3f, 1e-3f);
    // The ground's contact is found before the move, so the body may sink a hair for a step.
    EXPECT_NEAR(rb.gameObject().position().y, rest.y, 3e-3f);
}

TEST(Rigidbody, HeldBodyMovesOnlyWithItsObjectAndMovePosition) {
    PhysicsScene s;
    GameObject& o = s.boxObject("Piece", {0.0f, 5.0f, 0.0f}, Vec3(1.0f));
    auto& rb = o.addComponent<engine::Rigidbody>();
    rb.isKinematic = true;
    s.e.bringToLife(o);
    // A held body must ignore this push; 20 steps at speed 100 would otherwise carry it 40 units
    // up.
    rb.addForce({0.0f, 100.0f, 0.0f}, ForceMode::VelocityChange);
    s.step(20);
    EXPECT_EQ(o.position(), Vec3(0.0f, 5.0f, 0.0f));
    rb.movePosition({1.0f, 5.0f, 0.0f});
    s.step();
    EXPECT_NEAR(o.position().x, 1.0f, 1e-5f);
    // Placing the object after a movePosition must win: the body may not return to its earlier
    // target of x = 1 in the following steps.
    o.setPosition({3.0f, 5.0f, 0.0f});
    s.step(5);
    EXPECT_EQ(o.position(), Vec3(3.0f, 5.0f, 0.0f));
}

TEST(Rigidbody, ReleasedHeldPieceFallsAndCollidesAgain) {
    PhysicsScene s;
    GameObject& ground = s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    Recorder& ears = s.listen(ground);
    GameObject& o = s.boxObject("Piece", {0.0f, 2.0f, 0.0f}, Vec3(1.0f));
    auto& rb = o.addComponent<engine::Rigidbody>();
    rb.isKinematic = true;
    s.e.bringToLife(o);
    s.step(200);  // held long enough to fall asleep
    EXPECT_EQ(o.position().y, 2.0f);
    // Release has to wake the body as well as free it, or it would hang at y = 2 with nothing to
    // disturb it.
    rb.setKinematic(false);
    s.step(100);
    EXPECT_NEAR(o.position().y, 0.5f, 0.05f);
    // Landing must be reported as usual, which shows that the released body takes part in contacts
    // again.
    EXPECT_EQ(ears.count("begin"), 1);
}

TEST(Rigidbody, MovingTheObjectTeleportsTheBodyAndKeepsItsVelocity) {
    PhysicsScene s;
    auto& rb = s.boxBody("Box", Vec3(0.0f), Vec3(1.0f), 1.0f, false);
    rb.setVelocity({0.0f, 0.0f, 5.0f});
    s.step(10);
    // 10 steps of 0.02 s at speed 5 make exactly 1 unit.
    EXPECT_NEAR(rb.gameObject().position().z, 1.0f, 1e-4f);
    rb.gameObject().setPosition({10.0f, 0.0f, 0.0f});
    rb.gameObject().setEulerAngles({0.0f, 90.0f, 0.0f});
    s.step();
    const Vec3 p = rb.gameObject().position();
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    // The step starts from z = 0 and adds 5 * 0.02 = 0.1. Velocity is kept in world space, so the
    // turn of 90 degrees does not redirect it along x.
    EXPECT_NEAR(p.z, 0.1f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-4f);
    // A yaw of 90 degrees turns forward from +z to +x.
    EXPECT_LT(engine::angleBetween(rb.gameObject().forward(), {1.0f, 0.0f, 0.0f}), 0.01f);
}

// True means that rotation about that axis is frozen.
struct FreezeCase {
    bool x, y, z;
};

class FrozenAxes : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(FrozenAxes, OffCentreImpulseAndSetSpinLeaveFrozenAxesUnturned) {
    const FreezeCase c = GetParam();
    PhysicsScene s;
    auto& rb = s.boxBody("Box", Vec3(0.0f), {1.0f, 0.5f, 2.0f}, 1.0f, false);
    // Set before the impulse, so no spin about a frozen axis can build up first.
    rb.setFreezeRotation(c.x, c.y, c.z);
    // r x J = (-0.7, 0.2, 0.5): a turn about every axis, were none frozen.
    rb.addForceAtPosition({1.0f, 1.0f, 1.0f}, {0.3f, -0.2f, 0.5f}, ForceMode::Impulse);
    s.step(30);
    // Spin set directly is a second way to turn a body, apart from forces, so the freeze has to
    // hold for it too.
    rb.setAngularVelocity({90.0f, 90.0f, 90.0f});
    for (int i = 0; i < 30; ++i) {
        s.step();
        const Vec3 w = rb.angularVelocity();
        if (c.x) {
            // Compared exactly, since a frozen axis must have no spin at all; even a tiny rest
            // would add up to a visible turn over many steps.
            ASSERT_EQ(w.x, 0.0f);
        }
        if (c.y) {
            ASSERT_EQ(w.y, 0.0f);
        }
        if (c.z) {
            ASSERT_EQ(w.z, 0.0f);
        }
    }
    const engine::Quat q = rb.gameObject().rotation();
    const Vec3 axis(q.x, q.y, q.z);  // sin(angle/2) * rotation axis
    const int frozen = int(c.x) + int(c.y) + int(c.z);
    if (frozen == 3) {
        EXPECT_LT(glm::length(axis), 1e-5f);
    }
    // The rotation is checked by component only with two axes frozen. With one frozen, turns about
    // the other two can combine into a rotation with a part along the frozen axis, though its spin
    // stays zero.
    if (frozen == 2) {
        // The only turn left is about the free axis.
        if (c.x) {
            EXPECT_NEAR(axis.x, 0.0f, 1e-5f);
        }
        if (c.y) {
            EXPECT_NEAR(axis.y, 0.0f, 1e-5f);
        }
        if (c.z) {
            EXPECT_NEAR(axis.z, 0.0f, 1e-5f);
        }
        // The free axis must really have turned, or a body frozen altogether would pass the checks
        // above.
        EXPECT_GT(glm::length(axis), 0.1f);
    }
    if (frozen < 3) {
        EXPECT_GT(glm::length(rb.angularVelocity()), 1.0f);
    }
}

// These are the seven ways to freeze at least one of three axes.
INSTANTIATE_TEST_SUITE_P(
    Rigidbody, FrozenAxes,
    ::testing::Values(FreezeCase{true, false, false}, FreezeCase{false, true, false},
                      FreezeCase{false, false, true}, FreezeCase{false, true, true},
                      FreezeCase{true, false, true}, FreezeCase{true, true, false},
                      FreezeCase{true, true, true}),
    [](const auto& info) {
        const FreezeCase& c = info.param;
        // Builds a distinct name from letters alone, as test names require; y and z frozen gives
        // "frozenYZ".
        return std::string("frozen") + (c.x ? "X" : "") + (c.y ? "Y" : "") + (c.z ? "Z" : "");
    });

TEST(Rigidbody, FreezingYawAndRollLetsThePitchFollowARamp) {
    PhysicsScene s;
    GameObject& ramp = s.boxObject("Ramp", {0.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 40.0f});
    // Tilted before it comes alive, so the board never meets a level ramp.
    ramp.setEulerAngles({-15.0f, 0.0f, 0.0f});
    s.e.bringToLife(ramp);
    auto& rb = s.boxBody("Board", {0.0f, 2.0f, -2.0f}, {1.0f, 0.4f, 2.0f});
    rb.setFreezeRotation(false, true, true);
    s.step(60);
    const GameObject& board = rb.gameObject();
    // The board starts level and has to take up the ramp's 15 degrees through contact alone. The
    // limit of 1.5 degrees allows for a small remainder.
    EXPECT_LT(engine::angleBetween(board.up(), ramp.up()), 1.5f);
    // Freezing yaw and roll keeps the board's right axis fixed while its pitch changes.
    EXPECT_LT(engine::angleBetween(board.right(), {1.0f, 0.0f, 0.0f}), 0.01f);
    EXPECT_GT(engine::angleBetween(board.forward(), {0.0f, 0.0f, 1.0f}), 13.0f);
}

// Positions and rotations of every body, step by step, as raw bits.
std::vector<float> runPile() {
    // A new world for each run, so nothing from the first can influence the second.
    PhysicsScene s;
    s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f});
    GameObject& ramp = s.boxObject("Ramp", {0.0f, 1.0f, 4.0f}, {4.0f, 0.5f, 6.0f});
    ramp.setEulerAngles({20.0f, 10.0f, 0.0f});
    s.e.bringToLife(ramp);
    std::vector<engine::Rigidbody*> bodies;
    // Each pair starts higher than the last and shifted sideways, so bodies topple, collide and
    // slide instead of forming a tidy stack. That gives small differences many chances to grow.
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        bodies.push_back(
            &s.boxBody("Box" + std::to_string(i), {0.3f * f, 3.0f + f, 4.0f}, {1.0f, 0.6f, 0.8f}));
        bodies.push_back(
            &s.sphereBody("Ball" + std::to_string(i), {-0.2f * f, 5.0f + f, 3.0f}, 0.4f));
        // back() is the ball just added; the balls get speeds along x from 0 to 2.5.
        bodies.back()->setVelocity({0.5f * f, 0.0f, -1.0f});
    }
    std::vector<float> out;
    for (int step = 0; step < 200; ++step) {
        s.step();
        for (auto* b : bodies) {
            const Vec3 p = b->gameObject().position();
            const engine::Quat q = b->gameObject().rotation();
            // Seven floats for each of 12 bodies over 200 steps make 16800 values, so a difference
            // in any step is caught, not just one at the end.
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
    }
    return out;
}

TEST(Rigidbody, TheSameSceneRunsBitIdenticallyTwice) {
    const std::vector<float> a = runPile();
    const std::vector<float> b = runPile();
    // The sizes must match first, because memcmp reads a's length from both buffers.
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(Rigidbody, FieldsWrittenAfterCreationApplyAtTheNextStep) {
    PhysicsScene s;
    GameObject& o = s.e.createObject("Late");
    // The body is added before the object has a collider, so the shape too has to be picked up
    // after the body is alive.
    auto& rb = o.addComponent<engine::Rigidbody>();
    o.addComponent<engine::SphereCollider>();
    rb.useGravity = false;  // written after the body came alive
    s.step(10);
    // Even one step with gravity would have moved it, so an exact match shows that the late write
    // took effect before the first step.
    EXPECT_EQ(o.position(), Vec3(0.0f));
    rb.useGravity = true;
    s.step();
    EXPECT_LT(rb.velocity().y, 0.0f);
}

}  // namespace
}  // namespace physics_test
