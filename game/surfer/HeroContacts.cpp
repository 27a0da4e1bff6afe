// What a surfer does when it touches things: take-off and landing, obstacles, the shore, rivals,
// gold and the wave's zones, and the fall check after a crash.
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderers.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/Prefab.h"
#include "game/core/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/Layers.h"
#include "game/core/Tags.h"
#include "game/course/AutoDestroy.h"
#include "game/course/BombTrigger.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace game {

namespace {
// Sorts contacts by the other object's tag and changes the surfer's flight, speed and counters to
// suit. A take-off zone opens a flight by setting mCanFlip and stopping the forward push; the next
// water contact closes it, counts the flips and judges the landing angle. Bad landings and shore
// beneath the surfer both start a delayed check that chooses between righting, the crash effect
// and nothing. Player and robots share these paths, but vibration, shoving rivals and the continue
// prompt belong to the player.
constexpr float kCrashAngle = 90.0f;
constexpr float kSlopeLeaveAngle = 45.0f;
constexpr float kCapsizeAngle = 100.0f;
constexpr float kFallCheckDelay = 0.8f;
constexpr float kContinueDelay = 0.5f;
constexpr float kShove = 20.0f;
}  // namespace

void Hero::onContactBegin(const engine::Contact& c) {
    GameObject* other = c.touchedBody();
    if (!other) return;
    const std::string& tag = other->tag();
    if (tag == tags::kWater) {
        land();
    } else if (tag == tags::kObstacle) {
        bump(c);
        if (IsPlayer)
            Vibrator::VibratorLight();
        else
            startRoutine(avoidObstacle());
    } else if (tag == tags::kShore) {
        if (overShore()) startRoutine(checkDead());
    } else if (tag == tags::kEnemy) {
        bump(c);
        if (IsPlayer) {
            Vibrator::VibratorLight();
            shove(*other);
        }
    } else {
        if (other->getComponentInParent<BombTrigger>()) bump(c);
        log().info(tag);
    }
}

void Hero::bump(const engine::Contact& c) {
    ++mStats.bumps;
    // A contact point of exactly zero is taken as no point given, and the surfer's own position is
    // recorded instead.
    const bool touched = glm::length(c.point) > 0.0f;
    mLastBumpAt = touched ? c.point : gameObject().position();
}

void Hero::onContactEnd(const engine::Contact& c) {
    GameObject* other = c.touchedBody();
    if (other && other->compareTag(tags::kWater)) leaveWater();
}

void Hero::onTriggerEnter(const engine::Contact& c) {
    GameObject* zone = c.other;
    if (!zone) return;
    const std::string& tag = zone->tag();
    if (tag == tags::kWave) {
        log().info("OnTriggerEnter");
    } else if (tag == tags::kGoodWave) {
        if (IsPlayer && mPressing)
            AudioManager::playConfiguredAt(engine(), &GameConfig::WaveNormal,
                                           gameObject().position());
    } else if (tag == tags::kTakeOff) {
        takeOff();
    } else if (tag == tags::kGold) {
        pickUpGold(*zone);
    }
}

void Hero::takeOff() {
    // A second zone entered in mid-air continues the same flight: it is not counted again and the
    // spin so far is kept.
    if (!mCanFlip) {
        ++mStats.flights;
        mFlightSpin = 0.0f;
    }
    if (IsPlayer && mPressing) {
        ++mStats.perfectTakeOffs;
        AudioManager::playConfiguredAt(engine(), &GameConfig::WavePerfect, gameObject().position());
    }
    // With rotation frozen on all three axes, the physics body cannot add turns of its own that
    // mFlightSpin would miss.
    if (auto* body = Board.get()) body->setFreezeRotation(true, true, true);
    mCanFlip = true;
    mCanAddForceForward = false;
    pauseEffect();
}

void Hero::land() {
    // Set before the flight test because plain water contact has to allow the push too.
    mCanAddForceForward = true;
    if (!mCanFlip) return;
    mCanFlip = false;
    // Only whole turns count: 800 degrees gives 2 flips, 350 gives none.
    mStats.flips += static_cast<int>(mFlightSpin / 360.0f);
    if (auto* body = Board.get()) body->setFreezeRotation(false, true, true);
    if (IsPlayer) {
        AudioManager::playConfigured(engine(), &GameConfig::Flydown);
        Vibrator::VibratorLight();
    }
    if (turnedAway() > kCrashAngle) {
        ++mStats.crashLandings;
        mPressing = false;
        startRoutine(checkDead());
    }
    playEffect();
}

void Hero::leaveWater() {
    // A flight already begun keeps its speed. Otherwise, beyond 45 degrees off the course,
    // sideways and vertical speed are dropped and the speed along z stays.
    if (mCanFlip || turnedAway() <= kSlopeLeaveAngle) return;
    // Steeply pitched on a slope: no throw into the air without a take-off zone.
    if (auto* body = Board.get()) body->setVelocity({0.0f, 0.0f, body->velocity().z});
}

bool Hero::castShoreRay(engine::RaycastHit& hit) const {
    const Vec3 origin = gameObject().position() + Vec3(0.0f, 1.0f, 0.0f);
    return engine::physics(engine()).raycast(origin, Vec3(0.0f, -1.0f, 0.0f), 2.0f, hit,
                                             layers::kShoreMask);
}

bool Hero::overShore() const {
    engine::RaycastHit hit;
    return castShoreRay(hit) && hit.object && hit.object->compareTag(tags::kShore);
}

// The shore is looked for again after 0.8 s, so a surfer that has slid off by then escapes the
// crash. With nothing below, an angle above 100 degrees leads to ResetHero, which tests angle and
// flight once more; a smaller angle is left as it is.
engine::Routine Hero::checkDead() {
    co_await engine::wait(kFallCheckDelay);
    engine::RaycastHit hit;
    if (!castShoreRay(hit)) {
        if (turnedAway() > kCapsizeAngle) ResetHero();
        co_return;
    }
    if (hit.object && hit.object->compareTag(tags::kShore)) showDeadEffect();
}

void Hero::showDeadEffect() {
    ++mStats.crashes;
    if (auto cfg = MyGame::Config(engine()); cfg && cfg->DeadEffect)
        engine::instantiate(engine(), *cfg->DeadEffect, &gameObject());
    if (IsPlayer) invoke(&Hero::showContinue, kContinueDelay);
}

void Hero::shove(GameObject& rival) {
    auto* body = rival.getComponent<engine::Rigidbody>();
    if (!body) return;
    // A rival at x 3.5 beside a surfer at x 2 gets +20 along x; one at the same x is pushed
    // towards -x.
    const float dir = rival.position().x > gameObject().position().x ? 1.0f : -1.0f;
    body->addForce(Vec3(dir * kShove, 0.0f, 0.0f), engine::ForceMode::VelocityChange);
}

void Hero::pickUpGold(GameObject& piece) {
    if (auto* animator = piece.getComponent<engine::Animator>()) {
        animator->setEnabled(true);
        AudioManager::playConfigured(engine(), &GameConfig::Gold);
    }
    if (auto* remover = piece.getComponent<AutoDestroy>()) remover->setEnabled(true);
    ++mStats.gold;
    if (IsPlayer) Vibrator::VibratorLight();
}

}  // namespace game
