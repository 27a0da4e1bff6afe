// The surfer on the water: drag steering, the push along the nose, flight spin and race progress.
#include <cmath>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/EngineSetup.h"
#include "game/core/Layers.h"
#include "game/core/Show.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace game {

namespace {
// Moves the surfer from three sides: touch events steer it and set mPressing, physics steps turn
// that flag into push or spin, and the end of a frame compares its z with the course length.
// Steering is handed to the body as a sideways move, while the push goes in as an acceleration.
// The push grows with the finger down, shrinks with it up, and is withheld when speed, height or
// distance from the water is too great. Reaching the finish sets ReachFinishLine, which makes
// later physics steps brake.
constexpr float kDragThreshold = 10.0f;  // pixels of horizontal travel per steering step
constexpr float kDragScale = 0.025f;     // world units per pixel
constexpr float kBandEdge = 10.0f;       // the racing band is |x| < 10
constexpr float kResetHeroDelay = 0.3f;
constexpr float kStraightenStop = 5.0f;    // degrees
constexpr float kStraightenRate = 9.0f;    // per second of frame time
constexpr float kSpeedUpAlignment = 1.0f;  // degrees
constexpr float kHeightLimitDown = 6.0f;
constexpr float kHeightLimitUp = 5.0f;
constexpr float kSinkDepth = -5.0f;
// Share of the gap to MaxRotateSpeed closed per step: from 5 towards 15, the first step gives 5.4.
constexpr float kSpinUp = 0.04f;
constexpr float kSpinDown = 0.02f;
constexpr float kFlightPush = 0.3f;
}  // namespace

void Hero::touchDown(const engine::PointerEvent& e) {
    mPressing = true;
    mStartPos = e.position;
    invoke(&Hero::ResetHero, kResetHeroDelay);
}

void Hero::touchDrag(const engine::PointerEvent& e) {
    const float dx = e.position.x - mStartPos.x;
    // Within a drag, mStartPos moves on only when this test passes, so small travel adds up: two
    // moves of 6 pixels make 12, which shifts the surfer by 0.3.
    if (std::fabs(dx) <= kDragThreshold || mCanFlip) return;
    mStartPos = e.position;
    const Vec3 pos = gameObject().position();
    engine::Rigidbody* body = Board.get();
    // Drags can come faster than physics steps (two in a frame, or a frame without a step):
    // each one goes on from where the waiting move will leave the surfer, so none is lost.
    const std::optional<Vec3> pending = body ? body->pendingMove() : std::nullopt;
    const float x = (pending ? pending->x : pos.x) + dx * kDragScale;
    // A step that would leave the band is dropped whole, not clamped: from 9.9, 12 pixels would
    // reach 10.2, so the surfer stays at 9.9. The negated range also refuses a NaN.
    if (!(x > -kBandEdge && x < kBandEdge)) return;
    if (body) body->movePosition({x, pos.y, pos.z});
    if (dx > 0.0f) {
        showRightMoveEffect();
        setShown(LeftMoveEffect, false);
        setDirection(Lean::Right);
    } else {
        setShown(RightMoveEffect, false);
        showLeftMoveEffect();
        setDirection(Lean::Left);
    }
}

void Hero::touchUp(const engine::PointerEvent&) {
    mPressing = false;
    setShown(RightMoveEffect, false);
    setShown(LeftMoveEffect, false);
    if (!mCanFlip) startRoutine(resumeForward());
    setDirection(Lean::Straight);
}

// Eases towards the identity rotation but stops by the angle to mPlanDir, so it relies on the
// course direction lying within 5 degrees of that rotation's forward. A frame of 1/60 s closes
// 0.15 of the way; the clamp keeps a long frame from overshooting.
engine::Routine Hero::resumeForward() {
    const engine::Quat target(1.0f, 0.0f, 0.0f, 0.0f);
    while (turnedAway() > kStraightenStop) {
        const float t = engine::clampf(time().deltaTime * kStraightenRate, 0.0f, 1.0f);
        gameObject().setRotation(engine::nlerp(gameObject().rotation(), target, t));
        co_await engine::nextFrame();
    }
    gameObject().setRotation(target);
}

void Hero::moveLeftRight(float deltaX) {
    if (mCanFlip) return;
    // A robot steers from where it is now: a newer move replaces one still waiting.
    const Vec3 pos = gameObject().position();
    const float x = engine::clampf(pos.x + deltaX, -kBandEdge, kBandEdge);
    if (auto* body = Board.get()) body->movePosition({x, pos.y, pos.z});
}

// The ray runs from 0.5 above the surfer to 0.5 below, so true means no water was found in that
// span; both finger cases then skip the push.
bool Hero::isHighFromPlan() const {
    engine::RaycastHit hit;
    const Vec3 origin = gameObject().position() + Vec3(0.0f, 0.5f, 0.0f);
    return !engine::physics(engine()).raycast(origin, Vec3(0.0f, -1.0f, 0.0f), 1.0f, hit,
                                              layers::kWaterMask);
}

void Hero::setSpeedUpEffectVisible(bool visible) {
    if (!IsPlayer) return;
    SurfingPlay* play = SurfingPlay::Instance.get();
    if (!play) return;
    setShown(play->SpeedScreenEffect, visible);
}

void Hero::push() {
    if (auto* body = Board.get())
        body->addForce(gameObject().forward() * mForce, engine::ForceMode::Acceleration);
}

// The nose is spinning here, so the push follows mPlanDir instead, at 0.3 of mForce: 10 gives 3.
// The rotation is negative, but mFlightSpin grows by the positive amount, which land divides into
// flips.
void Hero::flyWithFingerDown() {
    RotateSpeed = RotateSpeed + (MaxRotateSpeed - RotateSpeed) * kSpinUp;
    gameObject().rotateLocal(engine::kWorldRight, -RotateSpeed);
    mFlightSpin += RotateSpeed;
    if (auto* body = Board.get())
        body->addForce(mPlanDir * (mForce * kFlightPush), engine::ForceMode::Acceleration);
}

void Hero::flyWithFingerUp() {
    RotateSpeed = RotateSpeed * (1.0f - kSpinDown);
    gameObject().rotateLocal(engine::kWorldRight, -RotateSpeed);
    mFlightSpin += RotateSpeed;
}

void Hero::onPhysicsStep() {
    SurfingPlay* play = SurfingPlay::Instance.get();
    if (!play) return;
    writeDiagnostic(*play);
    if (!play->IsGameStart || ReachFinishLine) {
        brake();
        return;
    }
    engine::Rigidbody* body = Board.get();
    const float speed = body ? glm::length(body->velocity()) : 0.0f;
    const float height = gameObject().position().y;
    if (mPressing)
        stepFingerDown(speed, height);
    else
        stepFingerUp(speed, height);
}

void Hero::writeDiagnostic(SurfingPlay& play) {
    // The controller's readout shows which object runs the race, and a controller found
    // switched off is switched back on: a surfer cannot race without it.
    if (auto* text = play.DistanceText.get()) {
        text->text = play.gameObject().name();
        if (!play.enabled()) {
            text->text = "false???";
            play.setEnabled(true);
        }
    }
}

void Hero::brake() {
    setSpeedUpEffectVisible(false);
    // The step time is the lerp share, so speed fades instead of stopping dead: a 0.02 s step
    // takes 30 down to 29.4.
    if (auto* body = Board.get())
        body->setVelocity(engine::lerp(body->velocity(), Vec3(0.0f), time().fixedDeltaTime));
}

void Hero::stepFingerDown(float speed, float height) {
    if (mCanFlip) flyWithFingerDown();
    if (!mCanAddForceForward) {
        setSpeedUpEffectVisible(false);
        return;
    }
    // This return leaves the speed-up effect as it was, so it stays on at top speed.
    if (speed > MaxForwardSpeed || height > kHeightLimitDown) return;
    if (turnedAway() < kSpeedUpAlignment) setSpeedUpEffectVisible(true);
    if (isHighFromPlan()) return;
    mForce = engine::clampf(mForce + AccelerationForce, MinForce, MaxForce);
    push();
}

void Hero::stepFingerUp(float speed, float height) {
    setSpeedUpEffectVisible(false);
    if (mCanFlip) flyWithFingerUp();
    if (!mCanAddForceForward) return;
    // With the default values a robot is pushed up to 38 units/s, the player up to 33.
    const float cap = MaxForwardSpeed + (IsPlayer ? 0.0f : AISpeedAdd);
    if (speed > cap || height > kHeightLimitUp || isHighFromPlan()) return;
    mForce = engine::clampf(mForce - AccelerationForce, MinForce, MaxForce);
    log().info(engine::shortestText(mForce));
    push();
}

void Hero::onAfterFrame() {
    SurfingPlay* play = SurfingPlay::Instance.get();
    if (!play) return;
    if (play->IsGameStart) {
        const float z = gameObject().position().z;
        if (IsPlayer) play->setProgress(z / play->TotalDistance);
        if (z >= play->TotalDistance) {
            ReachFinishLine = true;
            if (auto* body = Board.get())
                body->setVelocity(engine::lerp(body->velocity(), Vec3(0.0f), time().deltaTime));
            if (IsPlayer)
                play->showSuccess();
            else
                return;
        }
    }
    // Stands outside the race test, so a player sinking below -5 gets the continue prompt even
    // when no race is running.
    if (IsPlayer && gameObject().position().y < kSinkDepth) {
        log().info("Hero is under water");
        play->showContinue();
    }
}

}  // namespace game
