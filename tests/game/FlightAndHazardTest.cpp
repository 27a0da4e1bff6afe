// Take-off, spin, landing, the fall check, and what surfers do to rivals, gold and the shore.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/course/AutoDestroy.h"
#include "game/course/Board.h"
#include "game/course/BombTrigger.h"
#include "game/course/Root.h"
#include "game/course/WorldCurver.h"

using namespace testing_world;
using engine::Vec3;

namespace {

// A flat course with the shipped configuration (clips, the crash effect) and a sound player.
struct Course : FlatCourse {
    // The source the manager plays through; the engine owns it, so it is valid only as long as the
    // course.
    engine::AudioSource* effects = nullptr;
    explicit Course(bool isPlayer = true) : FlatCourse(0.0f, isPlayer, SWELL_SOURCE_ASSETS) {
        engine::Engine& e = *engine;
        engine::GameObject& sound = e.createUnborn("AudioManager", nullptr, -1);
        // Both components are added while the object is still unborn, so the source is already
        // there when the manager wakes. The frame afterwards lets the new object start before a
        // test uses it.
        effects = &sound.addComponent<engine::AudioSource>();
        sound.addComponent<game::AudioManager>();
        e.bringToLife(sound);
        e.frame(kFrame);
    }
    std::shared_ptr<game::GameConfig> config() { return game::MyGame::Config(*engine); }
    const std::vector<engine::OneShotRecord>& oneShots() {
        return engine::audio(*engine).oneShots();
    }
    // Takes off from a "toolate" zone, held in the air so the water does not end the flight.
    void fly() {
        body->setUseGravity(false);
        hero->gameObject().setPosition({0.0f, 3.0f, hero->gameObject().position().z});
        // Lets the physics world take in the new height before the zone is entered.
        physicsStep();
        hero->onTriggerEnter(touching(tagged(*engine, "Zone", "toolate")));
    }
    // Calls the handler directly instead of letting the surfer drop, so the orientation at
    // touchdown is exactly the one the test has set.
    void landOnWater() { hero->onContactBegin(touching(*water)); }
};

TEST(Flight, TriggerZoneLaunchesTheSurferThroughThePhysicsWorld) {
    FlatCourse c;
    engine::GameObject& zone = c.e().createUnborn("TooLate", nullptr, -1);
    zone.setTag("toolate");
    zone.setLocalPosition({0.0f, 0.5f, 3.0f});
    auto& box = zone.addComponent<engine::BoxCollider>();
    // One unit deep around z = 3, the box reaches from z = 2.5 to 3.5, and it is wide and high
    // enough that the surfer cannot pass beside it.
    box.setSize({20.0f, 3.0f, 1.0f});
    box.setTrigger(true);
    c.e().bringToLife(zone);
    c.play->IsGameStart = true;
    c.body->setVelocity({0.0f, 0.0f, 10.0f});
    // The bound keeps a zone that never triggers from hanging the test; the check below then fails
    // instead.
    for (int i = 0; i < 40 && !c.hero->inFlight(); ++i) c.physicsStep();
    EXPECT_TRUE(c.hero->inFlight());
    EXPECT_FALSE(c.hero->canAddForceForward());
}

TEST(Flight, HeldFingerSpinsUpAndCompletesTheFirstTurnInStep37) {
    Course c;
    c.play->IsGameStart = true;
    c.hero->touchDown(at(0.0f, 0.0f));
    c.fly();
    ASSERT_EQ(c.oneShots().size(), 1u);
    EXPECT_EQ(c.oneShots()[0].clip, c.config()->WavePerfect->assetName());
    float turned = 0.0f;
    int steps = 0;
    // RotateSpeed is the number of degrees turned in one step, so its sum is the angle covered. It
    // starts at 5.4 and has to grow: at that speed a full turn would take 67 steps, not 37.
    while (turned < 360.0f) {
        c.physicsStep();
        ++steps;
        if (steps == 1) {
            EXPECT_NEAR(c.hero->RotateSpeed, 5.4f, 1e-4f);
        }
        turned += c.hero->RotateSpeed;
    }
    EXPECT_EQ(steps, 37);
    // Nose up and over: the forward direction is back near +z, a few degrees past the turn.
    EXPECT_NEAR(engine::angleBetween(c.hero->gameObject().forward(), engine::kWorldForward),
                turned - 360.0f, 0.5f);
}

// With no finger down the speed only fades. Over 600 steps the sum settles between 240 and 245
// degrees, short of a full turn.
TEST(Flight, LiftedFingerLetsTheSpinDieAwayWithoutASound) {
    Course c;
    c.play->IsGameStart = true;
    c.fly();
    EXPECT_TRUE(c.oneShots().empty());
    float turned = 0.0f;
    for (int i = 0; i < 600; ++i) {
        c.physicsStep();
        turned += c.hero->RotateSpeed;
    }
    EXPECT_LT(turned, 245.0f);
    EXPECT_GT(turned, 240.0f);
}

// Physics must not turn the board while the flight code does. Landing gives back the pitch alone,
// so that the board can follow the water but not roll or swing round.
TEST(Flight, RotationStaysFrozenFromTakeOffAndOnlyPitchIsFreeAfterLanding) {
    Course c;
    c.fly();
    EXPECT_TRUE(c.body->freezeRotationX && c.body->freezeRotationY && c.body->freezeRotationZ);
    c.landOnWater();
    EXPECT_FALSE(c.body->freezeRotationX);
    EXPECT_TRUE(c.body->freezeRotationY && c.body->freezeRotationZ);
    EXPECT_FALSE(c.hero->inFlight());
    EXPECT_TRUE(c.hero->canAddForceForward());
}

struct Landing {
    float pitch;  // degrees away from the course when coming down
    bool crash;
};

class LandingAngle : public ::testing::TestWithParam<Landing> {};

// The three angles cover three outcomes: 80 lands well, 95 crashes but is left as it lies, and 120
// crashes and is turned upright by the later check.
TEST_P(LandingAngle, IsJudgedByTheFinalOrientation) {
    const Landing l = GetParam();
    Course c;
    c.hero->touchDown(at(0.0f, 0.0f));
    c.fly();
    // A negative pitch lifts the nose. It is set after take-off, so nothing but this last
    // orientation can decide the landing.
    c.hero->gameObject().setLocalEulerAngles({-l.pitch, 0.0f, 0.0f});
    c.landOnWater();
    EXPECT_EQ(c.effects->clip, c.config()->Flydown);
    // A crash also drops the held finger; after a good landing the press goes on.
    EXPECT_EQ(c.hero->pressing(), !l.crash);
    // A crash over open water is righted by the fall check 0.8 s later.
    runFor(c.e(), 0.85);
    const float away = engine::angleBetween(c.hero->gameObject().forward(), engine::kWorldForward);
    // The 95 degree crash falls to the other branch: it is a crash, yet its angle must still be 95
    // after the check.
    if (l.crash && l.pitch > 100.0f) {
        EXPECT_LT(away, 1.0f);
    } else {
        EXPECT_NEAR(away, l.pitch, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flight, LandingAngle,
                         ::testing::Values(Landing{80.0f, false}, Landing{95.0f, true},
                                           Landing{120.0f, true}));

TEST(Flight, CapsizeRecoveryDoesNothingInFlight) {
    Course c;
    c.fly();
    // Turned far enough round that a change by the recovery would show: without one the angle
    // stays near 150, well above the limit of 100.
    c.hero->gameObject().setLocalEulerAngles({0.0f, 150.0f, 0.0f});
    c.hero->touchDown(at(0.0f, 0.0f));  // schedules the recovery 0.3 s later
    // Runs past the 0.3 s delay, so the recovery has had its turn and must have chosen to do
    // nothing.
    runFor(c.e(), 0.4);
    EXPECT_GT(engine::angleBetween(c.hero->gameObject().forward(), engine::kWorldForward), 100.0f);
}

TEST(Flight, LeavingTheWaterSteeplyKeepsOnlyTheForwardSpeed) {
    // One angle on each side of the 45 degree limit: at 50 the sideways and upward parts are
    // dropped, at 40 the velocity stays whole.
    for (float pitch : {50.0f, 40.0f}) {
        Course c;
        c.body->setUseGravity(false);
        c.hero->gameObject().setLocalEulerAngles({-pitch, 0.0f, 0.0f});
        c.physicsStep();
        // Set after the step, so that the step cannot alter it and the handler sees exactly these
        // numbers.
        c.body->setVelocity({1.0f, 2.0f, 3.0f});
        c.hero->onContactEnd(touching(*c.water));
        const Vec3 v = c.body->velocity();
        if (pitch > 45.0f) {
            EXPECT_EQ(v, Vec3(0.0f, 0.0f, 3.0f));
        } else {
            EXPECT_EQ(v, Vec3(1.0f, 2.0f, 3.0f));
        }
    }
}

TEST(Hazards, ThePlayerShovesARivalAwayFromItself) {
    // A rival straight ahead, at x = 0, is the tie: it is not to the right, so it is pushed left
    // like the one at -2.
    for (float rivalX : {2.0f, -2.0f, 0.0f}) {
        Course c;
        engine::GameObject& rival = c.e().createObject("enemy_1");
        rival.setTag("enemy");
        rival.setPosition({rivalX, 3.0f, 0.0f});
        auto& body = rival.addComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        c.physicsStep();
        c.hero->onContactBegin(touching(rival));
        EXPECT_FLOAT_EQ(body.velocity().x, rivalX > 0.0f ? 20.0f : -20.0f) << rivalX;
    }
}

TEST(Hazards, ARobotDoesNotShoveAndLogsWhatItTouched) {
    Course c(false);
    engine::GameObject& player = tagged(c.e(), "Player", "Player");
    auto& body = player.addComponent<engine::Rigidbody>();
    c.hero->onContactBegin(touching(player));
    EXPECT_EQ(body.velocity(), Vec3(0.0f));
    EXPECT_TRUE(c.e().log().contains("Player"));
}

// The same zone is entered twice, and the press in between is the only difference, so the one
// sound must come from the second entry.
TEST(Hazards, GoodZoneSoundsOnlyWithTheFingerDown) {
    Course c;
    engine::GameObject& good = tagged(c.e(), "Good", "good");
    c.hero->onTriggerEnter(touching(good));
    EXPECT_TRUE(c.oneShots().empty());
    c.hero->touchDown(at(0.0f, 0.0f));
    c.hero->onTriggerEnter(touching(good));
    ASSERT_EQ(c.oneShots().size(), 1u);
    EXPECT_EQ(c.oneShots()[0].clip, c.config()->WaveNormal->assetName());
}

TEST(Hazards, QuietZonesChangeNothing) {
    Course c;
    for (const char* tag : {"tosoon", "perfect", "Flip", "up", "wave"}) {
        c.hero->onTriggerEnter(touching(tagged(c.e(), tag, tag)));
        EXPECT_FALSE(c.hero->inFlight()) << tag;
        EXPECT_TRUE(c.oneShots().empty()) << tag;
    }
    // The count covers the whole loop: of the five tags just one writes this line, and it does so
    // once.
    EXPECT_EQ(c.e().log().countOf("OnTriggerEnter"), 1);
}

TEST(Hazards, GoldStartsItsAnimationSoundsAndGoesASecondLater) {
    for (bool isPlayer : {true, false}) {
        Course c(isPlayer);
        engine::GameObject& gold = c.e().createUnborn("Gold", nullptr, -1);
        gold.setTag("gold");
        auto& animator = gold.addComponent<engine::Animator>();
        animator.setEnabled(false);
        auto& remover = gold.addComponent<game::AutoDestroy>();
        // Both components wait disabled on the piece, and touching it switches them on. A remover
        // that was enabled from the start would take the gold away before a surfer got there.
        remover.setEnabled(false);
        c.e().bringToLife(gold);
        // A reference that turns false once the object is destroyed, so it can be asked afterwards
        // when the plain C++ reference would dangle.
        engine::ObjectRef piece = gold.ref();
        runFor(c.e(), 2.0);
        ASSERT_TRUE(piece) << "a disabled remover keeps the piece";
        c.hero->onTriggerEnter(touching(gold));
        EXPECT_TRUE(animator.enabled());
        EXPECT_EQ(c.effects->clip, c.config()->Gold);
        // At 0.9 s the piece must still be there and at 1.1 s it must be gone, which pins its
        // removal to about one second after the touch.
        runFor(c.e(), 0.9);
        EXPECT_TRUE(piece);
        runFor(c.e(), 0.2);
        EXPECT_FALSE(piece);
    }
}

// Shore on layer 9 right under the surfer, as a course's bank would be.
engine::GameObject& shoreUnder(FlatCourse& c) {
    engine::GameObject& shore = c.e().createUnborn("Shore", nullptr, -1);
    shore.setTag("haian");
    shore.setLayer(9);
    // The slab is 0.2 thick, so its top lies 0.5 below the surfer's position, within reach of a
    // ray cast downwards.
    shore.setLocalPosition(c.hero->gameObject().position() + Vec3(0.0f, -0.6f, 0.0f));
    auto& box = shore.addComponent<engine::BoxCollider>();
    box.setSize({4.0f, 0.2f, 80.0f});  // long enough for a surfer riding on during the check
    box.setTrigger(true);              // only the rays need it here
    c.e().bringToLife(shore);
    // A step after the shore comes to life, so that the physics world knows it before a test casts
    // rays.
    c.physicsStep();
    return shore;
}

TEST(Hazards, PlayerStillOverTheShoreCrashesAndGetsTheContinueScreen) {
    Course c;
    engine::GameObject& cont = c.e().createObject("Continue");
    cont.setActive(false);
    c.play->Continue = cont.ref();
    c.play->IsGameStart = true;
    engine::GameObject& shore = shoreUnder(c);
    const int childrenBefore = c.hero->gameObject().childCount();
    c.hero->onContactBegin(touching(shore));
    // The shore is judged 0.8 s after the touch. At 0.75 s nothing has happened, at 0.85 s the
    // effect hangs on the surfer, and by 1.4 s the screen is up and the race has stopped.
    runFor(c.e(), 0.75);
    EXPECT_EQ(c.hero->gameObject().childCount(), childrenBefore);
    runFor(c.e(), 0.1);
    EXPECT_EQ(c.hero->gameObject().childCount(), childrenBefore + 1)
        << "crash effect on the surfer";
    EXPECT_FALSE(cont.activeSelf());
    runFor(c.e(), 0.55);
    EXPECT_TRUE(cont.activeSelf());
    EXPECT_FALSE(c.play->IsGameStart);
}

TEST(Hazards, PlayerThatLeftTheShoreUprightIsFine) {
    Course c;
    c.play->IsGameStart = true;
    engine::GameObject& shore = shoreUnder(c);
    const int childrenBefore = c.hero->gameObject().childCount();
    c.hero->onContactBegin(touching(shore));
    // The shore is 4 wide, so it ends 2 units beside where the surfer was; x = 8 is well clear of
    // it when the check comes.
    c.hero->gameObject().setPosition({8.0f, 0.3f, c.hero->gameObject().position().z});
    // Longer than the 1.4 s after which a crash would have shown the screen, so a late one would
    // be noticed too.
    runFor(c.e(), 1.5);
    EXPECT_EQ(c.hero->gameObject().childCount(), childrenBefore);
    EXPECT_TRUE(c.play->IsGameStart);
}

TEST(CoursePieces, BombReleasesLeafPiecesAndIsGoneTwoSecondsAfterTheFirstEntry) {
    for (const char* who : {"Player", "enemy", "zhangai"}) {
        Course c;
        engine::Engine& e = c.e();
        engine::GameObject& bomb = e.createUnborn("Bomb", nullptr, -1);
        bomb.setLocalPosition({0.0f, 0.0f, 30.0f});
        auto& trigger = bomb.addComponent<game::BombTrigger>();
        engine::GameObject& inner = e.createUnborn("Inner", &bomb, -1);
        auto& innerBody = inner.addComponent<engine::Rigidbody>();
        innerBody.isKinematic = true;
        // The inner piece holds this one and is therefore no leaf. Both have a kinematic body, but
        // only this one may be released.
        engine::GameObject& leaf = e.createUnborn("Leaf", &inner, -1);
        auto& leafBody = leaf.addComponent<engine::Rigidbody>();
        leafBody.isKinematic = true;
        e.bringToLife(bomb);
        engine::ObjectRef alive = bomb.ref();
        engine::GameObject& racer = tagged(e, "Racer", who);
        trigger.onTriggerEnter(touching(racer));
        const bool racerTag = std::string(who) != "zhangai";
        EXPECT_EQ(leafBody.kinematic(), !racerTag) << who;
        EXPECT_TRUE(innerBody.kinematic());
        const bool sound = std::string(who) == "Player";
        ASSERT_EQ(c.oneShots().size(), sound ? 1u : 0u);
        if (sound) {
            EXPECT_EQ(c.oneShots()[0].position, Vec3(0.0f, 0.0f, 30.0f));
        }
        runFor(e, 1.0);
        // The second entry comes one second after the first and must not restart the countdown: at
        // 2.05 s the bomb has to be gone, where a restart would keep it until 3 s.
        if (racerTag) trigger.onTriggerEnter(touching(racer));
        runFor(e, 1.05);
        EXPECT_EQ(static_cast<bool>(alive), !racerTag) << who;
    }
}

TEST(CoursePieces, TiltToolTurnsTenDegreesPerPress) {
    Course c;
    engine::GameObject& piece = c.e().createObject("Ramp");
    piece.addComponent<game::Root>();
    c.e().frame(kFrame);
    for (int i = 0; i < 3; ++i) {
        // Each press is followed by a release and a frame, so the tool sees three separate
        // presses; three times ten degrees makes the 30 checked below.
        engine::ui(c.e()).keyDown("r");
        c.e().frame(kFrame);
        engine::ui(c.e()).keyUp("r");
        c.e().frame(kFrame);
    }
    EXPECT_NEAR(engine::angleBetween(piece.forward(), engine::kWorldForward), 30.0f, 1e-3f);
}

// The board cannot flip until it leaves a "toolate" zone, and touching the water takes the
// permission away again.
TEST(CoursePieces, FlipBoardFollowsTheWaterAndTriggerExits) {
    Course c;
    engine::GameObject& o = c.e().createObject("Board");
    auto& board = o.addComponent<game::Board>();
    EXPECT_FALSE(board.CanFlip());
    board.onTriggerExit(touching(tagged(c.e(), "Zone", "toolate")));
    EXPECT_TRUE(board.CanFlip());
    board.onContactBegin(touching(*c.water));
    EXPECT_FALSE(board.CanFlip());
}

}  // namespace

namespace {

TEST(WorldCurver, PublishesItsValuesAndPositionEveryFrame) {
    FlatCourse c;
    engine::GameObject& o = c.e().createObject("Curver");
    auto& curver = o.addComponent<game::WorldCurver>();
    curver.curveStrength = 0.5f;  // beyond the editor's slider: published unchanged
    curver.FlatThreshold = 12.0f;
    o.setPosition({1.0f, 2.0f, 3.0f});
    c.e().frame(kFrame);
    // Bound once and read again after later frames, so the checks follow the engine's own values
    // and not a copy.
    engine::ShaderGlobals& g = engine::shaderGlobals(c.e());
    EXPECT_FLOAT_EQ(g.getFloat(g.propertyId("_CurvatureStrength")), 0.5f);
    EXPECT_FLOAT_EQ(g.getFloat(g.propertyId("_FlatThreshold")), 12.0f);
    EXPECT_EQ(g.getVector(g.propertyId("_Origin")), engine::Vec4(1.0f, 2.0f, 3.0f, 0.0f));
    // Moving the object tells a value sent each frame from one sent only at the start.
    o.setPosition({0.0f, 0.0f, 40.0f});
    c.e().frame(kFrame);
    EXPECT_EQ(g.getVector(g.propertyId("_Origin")), engine::Vec4(0.0f, 0.0f, 40.0f, 0.0f));
    // Disabled, it leaves the last values in place.
    curver.setEnabled(false);
    o.setPosition({0.0f, 0.0f, 90.0f});
    c.e().frame(kFrame);
    EXPECT_EQ(g.getVector(g.propertyId("_Origin")), engine::Vec4(0.0f, 0.0f, 40.0f, 0.0f));
}

}  // namespace
