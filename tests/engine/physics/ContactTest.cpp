// Contact begin/end and trigger enter/exit: once per change, to both sides, safely.
#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace physics_test {
namespace {

// The tests build a small world, usually attach Recorders to the objects they watch, run fixed
// steps and then compare what was heard by count, order and names. Landing is the shared setup:
// the ground's top is at y = 0 and the unit crate starts at y = 2, so it falls 1.5 units and rests
// at y = 0.5. Its members must keep this order, since each recorder is added to an object made
// above it. ASSERT is used where a wrong count would make a later index into heard run past the
// end.
struct Landing : PhysicsScene {
    GameObject& ground = staticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    engine::Rigidbody& crate = boxBody("Crate", {0.0f, 2.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Recorder& groundEars = listen(ground);
    Recorder& crateEars = listen(crate.gameObject());
};

TEST(Contacts, BodyFallingOntoBoxBeginsOnceStaysAndEndsOnceWhenLifted) {
    Landing s;
    // At 9.81 units per second squared the fall takes about 0.55 s, some 28 steps of 0.02 s. The
    // remaining steps are there to show that a lasting contact does not begin again.
    s.step(150);  // falls 1.5 units, lands and rests for well over a second
    EXPECT_NEAR(s.crate.gameObject().position().y, 0.5f, 0.05f);
    ASSERT_EQ(s.crateEars.count("begin"), 1);
    ASSERT_EQ(s.groundEars.count("begin"), 1);
    EXPECT_EQ(s.crateEars.count("end"), 0);
    EXPECT_EQ(s.groundEars.count("end"), 0);
    EXPECT_EQ(s.crateEars.heard[0].other, "Ground");
    EXPECT_EQ(s.crateEars.heard[0].otherBody, "Ground");
    EXPECT_EQ(s.groundEars.heard[0].other, "Crate");
    // The normal points from the other side towards the listener.
    EXPECT_GT(s.crateEars.heard[0].normal.y, 0.9f);
    EXPECT_LT(s.groundEars.heard[0].normal.y, -0.9f);

    // Ten steps are 0.2 s, in which the crate drops only about 0.2 units from y = 6. It cannot
    // land a second time, so the begin count has to stay at 1.
    s.crate.gameObject().setPosition({0.0f, 6.0f, 0.0f});
    // Moving an object keeps its body's velocity, so it is cleared to make the new fall start from
    // rest.
    s.crate.setVelocity(Vec3(0.0f));
    s.step(10);
    EXPECT_EQ(s.crateEars.count("end"), 1);
    EXPECT_EQ(s.groundEars.count("end"), 1);
    EXPECT_EQ(s.crateEars.count("begin"), 1);
}

TEST(Contacts, RestingBodyStaysInContactWhileAsleep) {
    Landing s;
    // 600 steps are 12 s of simulated time. A body that stops being simulated while it rests must
    // not look like one that left the ground.
    s.step(600);  // long enough for the body to fall asleep
    EXPECT_EQ(s.crateEars.count("begin"), 1);
    EXPECT_EQ(s.crateEars.count("end"), 0);
    // A push wakes it; sliding along the ground keeps the same contact.
    s.crate.addForce({3.0f, 0.0f, 0.0f}, engine::ForceMode::VelocityChange);
    // Without friction 20 steps at speed 3 would cover 1.2 units; the bound of 0.2 leaves room for
    // friction but still proves that the body woke and moved.
    s.step(20);
    EXPECT_GT(s.crate.gameObject().position().x, 0.2f);
    EXPECT_EQ(s.crateEars.count("begin"), 1);
    EXPECT_EQ(s.crateEars.count("end"), 0);
}

// The gate spans z = 4 to 6 and the ball has radius 0.5, so they overlap while the ball's centre
// is between 3.5 and 6.5. At 10 units per second that is about 15 steps, which puts the exit well
// after the enter.
TEST(Triggers, BodyCrossingAVolumeEntersOnceAndExitsOnceHeardByBoth) {
    PhysicsScene s;
    GameObject& gate = s.staticTrigger("Gate", {0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 2.0f});
    auto& ball = s.sphereBody("Ball", {0.0f, 0.0f, 0.0f}, 0.5f, false);
    Recorder& gateEars = s.listen(gate);
    Recorder& ballEars = s.listen(ball.gameObject());
    ball.setVelocity({0.0f, 0.0f, 10.0f});
    s.step(100);
    EXPECT_GT(ball.gameObject().position().z, 15.0f);  // a trigger does not stop it
    // Both sides must hear the same pair of events, and a trigger must not be reported as a
    // contact as well.
    for (Recorder* r : {&gateEars, &ballEars}) {
        EXPECT_EQ(r->count("enter"), 1);
        EXPECT_EQ(r->count("exit"), 1);
        EXPECT_EQ(r->count("begin"), 0);
    }
    // Exactly two events means the ball heard nothing besides the enter and exit counted above.
    ASSERT_EQ(ballEars.heard.size(), 2u);
    EXPECT_EQ(ballEars.heard[0].other, "Gate");
    EXPECT_EQ(gateEars.heard[0].other, "Ball");
    EXPECT_LT(gateEars.heard[0].step, gateEars.heard[1].step);
}

// The wall spans x = 1 to 2. The probe's solid sphere reaches x = 0.25 and passes it, while the
// sensor's sphere reaches x = 1.5 and overlaps it, so only the child's trigger can report
// anything.
TEST(Triggers, TriggerOnABodysChildReportsToTheChildTheBodyAndTheOtherSide) {
    PhysicsScene s;
    GameObject& wall = s.staticBox("Wall", {1.5f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f});
    GameObject& probe = s.e.createUnborn("Probe", nullptr, -1);
    probe.addComponent<engine::SphereCollider>().setRadius(0.25f);
    auto& rb = probe.addComponent<engine::Rigidbody>();
    rb.useGravity = false;
    // The child is built while the probe is still unborn, so a single bringToLife on the root
    // starts the body together with both colliders.
    GameObject& sensor = s.e.createUnborn("Sensor", &probe, -1);
    auto& field = sensor.addComponent<engine::SphereCollider>();
    field.setRadius(1.5f);
    field.setTrigger(true);
    s.e.bringToLife(probe);
    Recorder& probeEars = s.listen(probe);
    Recorder& sensorEars = s.listen(sensor);
    Recorder& wallEars = s.listen(wall);
    rb.setVelocity({0.0f, 0.0f, 10.0f});
    s.step(100);
    EXPECT_NEAR(probe.position().x, 0.0f, 1e-4f);  // the solid part never touched the wall
    ASSERT_EQ(probeEars.count("enter"), 1);
    EXPECT_EQ(probeEars.count("exit"), 1);
    // A recorder on the body's object also hears its children's colliders. self then names the
    // object with the collider, not the one that listens.
    EXPECT_EQ(probeEars.heard[0].self, "Sensor");
    EXPECT_EQ(probeEars.heard[0].other, "Wall");
    EXPECT_EQ(sensorEars.count("enter"), 1);
    ASSERT_EQ(wallEars.count("enter"), 1);
    // The two names differ for a compound body: other is the object whose collider touched,
    // otherBody the object that carries the Rigidbody.
    EXPECT_EQ(wallEars.heard[0].other, "Sensor");
    EXPECT_EQ(wallEars.heard[0].otherBody, "Probe");
    // Counts cannot be negative, so a sum of zero shows that neither side heard a contact begin.
    EXPECT_EQ(probeEars.count("begin") + wallEars.count("begin"), 0);
}

// The cart has a body but no collider of its own, so each contact it hears must come through the
// wheel.
TEST(Contacts, ChildColliderTouchReachesTheBodyObject) {
    PhysicsScene s;
    GameObject& ground = s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    GameObject& cart = s.e.createUnborn("Cart", nullptr, -1);
    cart.setLocalPosition({0.0f, 1.0f, 0.0f});
    cart.addComponent<engine::Rigidbody>();
    GameObject& wheel = s.boxObject("Wheel", {0.0f, -0.25f, 0.0f}, {1.0f, 0.5f, 1.0f}, &cart);
    s.e.bringToLife(cart);
    Recorder& cartEars = s.listen(cart);
    Recorder& wheelEars = s.listen(wheel);
    Recorder& groundEars = s.listen(ground);
    s.step(100);
    // The collider on the child must have found the body on its parent; the event names checked
    // below depend on that link.
    EXPECT_EQ(wheel.getComponent<engine::BoxCollider>()->attachedRigidbody(),
              cart.getComponent<engine::Rigidbody>());
    // The wheel's centre is 0.25 below the cart and its half height is 0.25, so its bottom is 0.5
    // below the cart's origin.
    EXPECT_NEAR(cart.position().y, 0.5f, 0.05f);  // the wheel's bottom rests on the ground
    ASSERT_EQ(cartEars.count("begin"), 1);
    EXPECT_EQ(cartEars.heard[0].self, "Wheel");
    EXPECT_EQ(cartEars.heard[0].other, "Ground");
    EXPECT_EQ(wheelEars.count("begin"), 1);
    ASSERT_EQ(groundEars.count("begin"), 1);
    EXPECT_EQ(groundEars.heard[0].other, "Wheel");
    EXPECT_EQ(groundEars.heard[0].otherBody, "Cart");
}

TEST(Contacts, PairsOfCollidersOnTwoBodiesAreReportedOneByOne) {
    PhysicsScene s;
    // Without gravity the pairs stay level and meet only through the velocities set below.
    s.world.setGravity(Vec3(0.0f));
    // Two bodies of two boxes each, the second boxes far above and below: only the first meet.
    auto makePair = [&](const std::string& name, float x, float dir) -> engine::Rigidbody& {
        GameObject& root = s.e.createUnborn(name, nullptr, -1);
        root.setLocalPosition({x, 0.0f, 0.0f});
        auto& rb = root.addComponent<engine::Rigidbody>();
        s.boxObject(name + "Low", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, &root);
        // With dir = 1 the second box sits 3 units above the root, with dir = -1 the same distance
        // below. The two second boxes are therefore 6 units apart in height and cannot meet.
        s.boxObject(name + "High", {0.0f, dir * 3.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, &root);
        s.e.bringToLife(root);
        return rb;
    };
    auto& a = makePair("A", -2.0f, 1.0f);
    auto& b = makePair("B", 2.0f, -1.0f);
    Recorder& aEars = s.listen(a.gameObject());
    a.setVelocity({2.0f, 0.0f, 0.0f});
    b.setVelocity({-2.0f, 0.0f, 0.0f});
    // The facing sides are 3 units apart and close at 4 units per second, so they touch after 0.75
    // s, about step 38 of 60.
    s.step(60);
    ASSERT_EQ(aEars.count("begin"), 1);
    EXPECT_EQ(aEars.heard[0].self, "ALow");
    EXPECT_EQ(aEars.heard[0].other, "BLow");
    EXPECT_EQ(aEars.heard[0].otherBody, "B");
}

TEST(Contacts, InOneStepTriggerEntersComeBeforeContactBegins) {
    Landing s;
    s.staticTrigger("Zone", {0.0f, 0.5f, 0.0f}, {3.0f, 3.0f, 3.0f});
    s.crate.useGravity = false;
    // At y = 0.49 the crate's bottom is 0.01 inside the ground, and the zone spans y = -1 to 2.
    // Both overlaps are therefore new in the very first step, which the order check needs.
    s.crate.gameObject().setPosition({0.0f, 0.49f, 0.0f});  // on the ground, in the zone
    s.step();
    // The size is checked first because both entries are read below; it also rules out repeated or
    // extra events.
    ASSERT_EQ(s.crateEars.heard.size(), 2u);
    EXPECT_EQ(s.crateEars.heard[0].what, "enter");
    EXPECT_EQ(s.crateEars.heard[1].what, "begin");
}

TEST(Contacts, GroundTurnedIntoATriggerEndsTheContactAndLetsTheBodyThrough) {
    Landing s;
    s.step(100);
    ASSERT_EQ(s.crateEars.count("begin"), 1);
    // Changing the flag on a live collider must turn a standing contact into a trigger overlap:
    // the old pair ends as a contact and enters as a trigger.
    s.ground.getComponent<engine::BoxCollider>()->setTrigger(true);
    s.step(50);
    EXPECT_EQ(s.crateEars.count("end"), 1);
    EXPECT_EQ(s.crateEars.count("enter"), 1);
    // One second of free fall covers about 4.9 units, so the crate is far below the bound once
    // nothing holds it.
    EXPECT_LT(s.crate.gameObject().position().y, -1.0f);
}

// What a callback does to the world it is told about.
enum class Mischief {
    // The crate is the self of these cases and the ground is the other; the twin and the ground
    // then show what later deliveries do.
    DestroySelfNow,
    DestroySelfLater,
    DeactivateSelf,
    DestroyOtherNow,
    DeactivateOther
};

// Carries only the parameter, so the test body below runs once for each kind of mischief.
class MischiefInCallback : public ::testing::TestWithParam<Mischief> {};

TEST_P(MischiefInCallback, IsSafeAndLaterDeliveriesAreSkipped) {
    Landing s;
    // A second crate lands in the same step, so more events follow the misbehaving one.
    auto& twin = s.boxBody("Twin", {3.0f, 2.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Recorder& twinEars = s.listen(twin.gameObject());
    engine::Engine& e = s.e;
    GameObject& ground = s.ground;
    GameObject& crate = s.crate.gameObject();
    const Mischief m = GetParam();
    // Acts only on begin, so other events of the crate pass through unchanged. The hook runs
    // inside the delivery, while more events of that step are still waiting.
    s.crateEars.then = [&e, &ground, &crate, m](const std::string& what, const engine::Contact&) {
        if (what != "begin") return;
        switch (m) {
            case Mischief::DestroySelfNow: e.destroyImmediate(crate); break;
            case Mischief::DestroySelfLater: e.destroy(crate); break;
            case Mischief::DeactivateSelf: crate.setActive(false); break;
            case Mischief::DestroyOtherNow: e.destroyImmediate(ground); break;
            case Mischief::DeactivateOther: ground.setActive(false); break;
        }
    };
    // The checks below never read the crate's recorder, because two of the cases destroy the
    // crate.
    s.step(150);
    const bool otherGone = m == Mischief::DestroyOtherNow || m == Mischief::DeactivateOther;
    // The ground is older, so it heard the crate's landing before the crate misbehaved; the
    // twin's landing came after and is delivered only while the ground is still there.
    if (m != Mischief::DestroyOtherNow) {
        // When the crate removes itself, the ground hears both landings, 2. When the crate
        // deactivates the ground, it has heard just the crate, 1.
        EXPECT_EQ(s.groundEars.count("begin"), otherGone ? 1 : 2);
        // Nobody is owed an end for a contact that left the simulation.
        EXPECT_EQ(s.groundEars.count("end"), 0);
    }
    if (otherGone) {
        EXPECT_EQ(twinEars.count("begin"), 0);
        EXPECT_LT(twin.gameObject().position().y, -1.0f);  // the ground is gone: it fell
    } else {
        EXPECT_EQ(twinEars.count("begin"), 1);
    }
    EXPECT_EQ(twinEars.count("end"), 0);
}

// A new Mischief value must be listed here to be run, given a case in the callback and, if it
// removes the ground, added to otherGone.
INSTANTIATE_TEST_SUITE_P(Contacts, MischiefInCallback,
                         ::testing::Values(Mischief::DestroySelfNow, Mischief::DestroySelfLater,
                                           Mischief::DeactivateSelf, Mischief::DestroyOtherNow,
                                           Mischief::DeactivateOther));

TEST(Contacts, DeactivatedBodyLeavesWithoutEndAndBeginsAgainWhenBack) {
    Landing s;
    s.step(100);
    ASSERT_EQ(s.groundEars.count("begin"), 1);
    GameObject& crate = s.crate.gameObject();
    crate.setActive(false);
    s.step(50);
    EXPECT_EQ(s.groundEars.count("end"), 0);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);  // out of the simulation: it did not move
    crate.setActive(true);
    // Nothing moved while the crate was inactive, so it comes back touching the ground. That
    // counts as a new contact for both sides, although no end was reported in between.
    s.step(10);
    EXPECT_EQ(s.groundEars.count("begin"), 2);
    EXPECT_EQ(s.crateEars.count("begin"), 2);
    EXPECT_EQ(s.groundEars.count("end"), 0);
}

TEST(Contacts, HeldBodyAgainstStaticReportsNothingButEntersTriggers) {
    PhysicsScene s;
    GameObject& ground = s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    GameObject& zone = s.staticTrigger("Zone", {0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f});
    // At y = 0.4 the piece reaches 0.1 into the ground, so the pair really overlaps and the
    // silence is not due to a gap.
    GameObject& piece = s.boxObject("Piece", {0.0f, 0.4f, 0.0f}, {1.0f, 1.0f, 1.0f});
    piece.addComponent<engine::Rigidbody>().isKinematic = true;
    s.e.bringToLife(piece);
    Recorder& groundEars = s.listen(ground);
    Recorder& zoneEars = s.listen(zone);
    s.step(20);
    // The ground also lies inside the zone, so an empty list covers that pair of two static
    // colliders too, not just the held piece.
    EXPECT_EQ(groundEars.heard.size(), 0u);
    EXPECT_EQ(zoneEars.count("enter"), 1);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Before and after the swap two pairs touch. A check that compared only the number of contacts
// would see no change, so the pairs themselves have to be compared.
TEST(Contacts, BodiesSwappingGroundsEndAndBeginEachPairThoughAsManyPairsTouch) {
    PhysicsScene s;
    s.staticBox("West", {-10.0f, -0.5f, 0.0f}, {4.0f, 1.0f, 4.0f});
    s.staticBox("East", {10.0f, -0.5f, 0.0f}, {4.0f, 1.0f, 4.0f});
    auto& a = s.boxBody("A", {-10.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    auto& b = s.boxBody("B", {10.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});
    Recorder& aEars = s.listen(a.gameObject());
    Recorder& bEars = s.listen(b.gameObject());
    s.step(50);
    // Both bodies move between the same two steps, so neither is seen standing where the other
    // still is.
    a.gameObject().setPosition({10.0f, 0.5f, 0.0f});
    b.gameObject().setPosition({-10.0f, 0.5f, 0.0f});
    s.step(5);
    for (const Recorder* ears : {&aEars, &bEars}) {
        // The three entries are the first landing, then the begin on the new ground and the end on
        // the old one, both in the same step and in that order.
        ASSERT_EQ(ears->heard.size(), 3u);
        EXPECT_EQ(ears->heard[1].what, "begin");
        EXPECT_EQ(ears->heard[2].what, "end");
        EXPECT_EQ(ears->heard[1].step, ears->heard[2].step);
        EXPECT_NE(ears->heard[1].other, ears->heard[0].other);
        EXPECT_EQ(ears->heard[2].other, ears->heard[0].other);
    }
}

TEST(Contacts, AColliderMovedOffItsBodysOriginCollidesWhereItNowIs) {
    PhysicsScene s;
    s.staticBox("Ground", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    GameObject& cart = s.e.createUnborn("Cart", nullptr, -1);
    cart.setLocalPosition({0.0f, 1.0f, 0.0f});
    cart.addComponent<engine::Rigidbody>();
    GameObject& wheel = s.boxObject("Wheel", {0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f}, &cart);
    s.e.bringToLife(cart);
    s.step(100);
    // The wheel is centred on the cart and 0.5 high, so the cart rests at half of that, 0.25.
    EXPECT_NEAR(cart.position().y, 0.25f, 0.05f);
    // Raised a metre on its cart, the wheel drops back to the ground with the cart below it.
    wheel.setLocalPosition({0.0f, 1.0f, 0.0f});
    s.step(100);
    // The wheel is now 1 above the cart and still rests at 0.25, so the cart ends at 0.25 - 1 =
    // -0.75. It has no collider, so the ground does not stop it.
    EXPECT_NEAR(cart.position().y, -0.75f, 0.05f);
    EXPECT_NEAR(wheel.position().y, 0.25f, 0.05f);
}

}  // namespace
}  // namespace physics_test
