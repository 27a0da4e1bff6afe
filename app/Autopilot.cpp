// What the pilot sees and does, frame by frame.
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "app/FlightPlan.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EngineSetup.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Tags.h"
#include "game/course/BombTrigger.h"
#include "game/flow/SurfingPlay.h"
#include "game/race/PlayerManager.h"
#include "game/surfer/Hero.h"

namespace swell {

namespace {
constexpr int kPointer = 7;          // any id the desktop never uses
constexpr double kReadDelay = 0.6;   // a person glances at a screen before pressing
constexpr float kLookAhead = 56.0f;  // units along +z: a second at full speed and a flight
constexpr float kLaneEdge = 8.5f;    // the pilot keeps this far from the shores
constexpr float kLaneScan = 0.25f;   // lanes looked at across the course
constexpr float kShoulder = 0.65f;   // half the board's width and a little room
constexpr float kTail = -1.0f;       // looks start from behind the nose, so that what the
                                     // board is already pressed against is seen too
// Looks across the board's width lie closer than the thinnest obstacle (a flip board's post is
// 0.3 across), so that none slips between them.
constexpr float kLookSpacing = 0.2f;
constexpr float kEyeHeight = 0.3f;
constexpr float kPixelsPerUnit = 1.0f / 0.025f;  // the surfer's drag scale
// A finger step must travel more than the touch pad's 20 pixels and more than the surfer's 10
// pixels across; short steps wobble up and down to make up the pad's distance.
constexpr float kPadTravel = 21.0f;
constexpr float kMinAcross = 11.0f;
constexpr float kMaxAcross = 24.0f;
const engine::Vec2 kHoldPoint{540.0f, 1400.0f};
// Turned this far from the course, a surfer on the water lies capsized: a fresh press rights
// it (after 0.3 s), so the pilot lifts and presses again, and waits to see it work.
constexpr float kCapsized = 100.0f;
constexpr double kRightingWait = 0.5;

bool shown(const engine::ObjectRef& o) { return o && o->activeInHierarchy(); }

constexpr float kRivalRange = 12.0f;  // a rival this close ahead is in the way
// A rival in the air ahead can be stopped short there (a flip board's post, another rival) and
// cannot turn aside; the looks at eye height pass under it. A lane this close across to it is
// in the way until the rival is down.
constexpr float kAirborne = 0.5f;
constexpr float kAirRivalAcross = 1.6f;
// A lane change at full speed goes about this far along the course for every unit across, and
// the board reaches this far ahead of its middle.
constexpr float kCrossAhead = 1.8f;
constexpr float kBoardReach = 2.0f;

// Obstacles, the shore and the pieces of a bomb: what costs a race when run into.
bool isHazard(const engine::GameObject* o) {
    return o && (o->compareTag(game::tags::kObstacle) || o->compareTag(game::tags::kShore) ||
                 o->getComponentInParent<game::BombTrigger>());
}

bool isRival(const engine::GameObject* o) { return o && o->compareTag(game::tags::kEnemy); }

// How far ahead the way is free along +z from `from`: free of hazards, and of rivals close
// enough to run into; everything else is seen past.
float freeAhead(const engine::RayRegion& world, engine::Vec3 from) {
    float travelled = 0.0f;
    for (int look = 0; look < 4 && travelled < kLookAhead; ++look) {
        engine::RaycastHit hit;
        if (!world.raycast(from, engine::kWorldForward, kLookAhead - travelled, hit)) break;
        const float at = travelled + hit.distance;
        if (isHazard(hit.bodyObject) || isHazard(hit.object)) return at;
        if (isRival(hit.bodyObject) && at < kRivalRange) return at;
        const float past = hit.distance + 0.05f;
        travelled += past;
        from.z += past;
    }
    return kLookAhead;
}
}  // namespace

Autopilot::Screen Autopilot::look() const {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    if (!play) return Screen::Countdown;
    if (play->IsGameStart) return Screen::Racing;
    if (shown(play->Success)) return Screen::Result;
    if (shown(play->Continue)) return Screen::Continue;
    if (play->NameField && play->NameField->gameObject().activeInHierarchy()) return Screen::Start;
    return Screen::Countdown;
}

bool Autopilot::capsized(const game::Hero& hero) {
    return engine::angleBetween(hero.planDir(), hero.gameObject().forward()) > kCapsized;
}

void Autopilot::press(engine::Engine& e, const engine::Vec2& at) {
    mPressedAt = e.time().time;
    mFinger = at;
    engine::ui(e).pointerDown(kPointer, at);
    mFingerDown = true;
}

void Autopilot::lift(engine::Engine& e) {
    if (!mFingerDown) return;
    engine::ui(e).pointerUp(kPointer, mFinger);
    mFingerDown = false;
}

void Autopilot::beforeFrame(engine::Engine& e) {
    const Screen now = look();
    const double t = e.time().time;
    if (now != mScreen) {
        mScreen = now;
        mScreenSince = t;
        mClicked = false;
    }
    const bool settled = t - mScreenSince >= kReadDelay;
    engine::UiSystem& ui = engine::ui(e);
    switch (mScreen) {
        case Screen::Start: {
            lift(e);
            if (!settled || mClicked) break;
            game::SurfingPlay* play = game::SurfingPlay::Instance.get();
            const bool guide = play && shown(play->Guide);
            mClicked = ui.click(guide ? "GuideStartButton" : "StartButton");
            if (mClicked) ++mPresses;
            break;
        }
        case Screen::Countdown: break;
        case Screen::Racing: {
            game::SurfingPlay* play = game::SurfingPlay::Instance.get();
            const game::Hero* hero = play ? play->Player.get() : nullptr;
            if (hero && hero->inFlight() && mSkill == Skill::Expert)
                fly(e, *hero);
            else if (hero && hero->inFlight())
                break;  // the novice just keeps holding on
            else if (!mFingerDown)
                press(e, kHoldPoint);
            else if (hero && !hero->pressing())
                lift(e);  // a crash landing cancelled the press: lift, and press again next
            else if (hero && capsized(*hero) && t - mPressedAt >= kRightingWait)
                lift(e);  // a press rights a capsized surfer only when it is fresh
            else if (mSkill == Skill::Expert)
                steer(e);
            break;
        }
        case Screen::Result:
        case Screen::Continue:
            lift(e);
            if (!settled || mClicked) break;
            mClicked = ui.click(mScreen == Screen::Result ? "NextButton" : "ContinueButton");
            if (mClicked) ++mPresses;
            break;
    }
}

void Autopilot::fly(engine::Engine& e, const game::Hero& hero) {
    const engine::GameObject& self = hero.gameObject();
    const engine::Vec3 fwd = self.forward();
    const engine::Vec3 along = hero.planDir();
    // Nose-up pitch from the course direction, in degrees.
    const float pitch = glm::degrees(
        std::atan2(fwd.y, glm::dot(fwd, glm::normalize(along + engine::Vec3(0.0f, 1e-6f, 0.0f)))));
    const engine::Rigidbody* body = hero.Board.get();
    const float vy = body ? body->velocity().y : 0.0f;
    const float g = std::max(0.1f, -engine::physics(e).gravity().y);
    // The board is 2.4 long: pitched, its lower end meets the water before its middle does.
    const float reach = 1.2f * std::fabs(std::sin(glm::radians(pitch))) -
                        std::min(0.0f, 0.6f * std::cos(glm::radians(pitch)));
    const float h = std::max(0.0f, self.position().y - reach);
    const float t = (vy + std::sqrt(vy * vy + 2.0f * g * h)) / g;
    const float dt = e.time().fixedDeltaTime;
    const int steps = std::max(0, static_cast<int>(std::ceil(t / dt)));

    const int best =
        planHoldSteps({pitch, hero.RotateSpeed, hero.MaxRotateSpeed, hero.flightSpin(), steps});
    if (best > 0 && !mFingerDown)
        press(e, kHoldPoint);
    else if (best == 0 && mFingerDown)
        lift(e);
}

float Autopilot::laneFree(const engine::RayRegion& world, const engine::Vec3& pos, float x) const {
    static const int looks = static_cast<int>(std::ceil(2.0f * kShoulder / kLookSpacing));
    float free = kLookAhead;
    for (int i = 0; i <= looks; ++i) {
        const float side = -kShoulder + 2.0f * kShoulder * static_cast<float>(i) / looks;
        free = std::min(free, freeAhead(world, {x + side, pos.y + kEyeHeight, pos.z + kTail}));
    }
    for (const engine::Vec3& r : mAirRivals)
        if (std::fabs(r.x - x) < kAirRivalAcross) free = std::min(free, r.z - pos.z);
    return free;
}

void Autopilot::steer(engine::Engine& e) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    game::Hero* hero = play ? play->Player.get() : nullptr;
    if (!hero || hero->inFlight()) return;
    const engine::Vec3 pos = hero->gameObject().position();
    // Every look of this frame starts at the eyes' height, across the lanes and a little
    // behind the nose, and reaches kLookAhead on: what lies there is gathered once.
    const float eyes = pos.y + kEyeHeight, from = pos.z + kTail;
    const float wide = kLaneEdge + kShoulder + 0.5f;
    mAhead.gather(engine::physics(e), {-wide, eyes - 0.5f, from - 0.5f},
                  {wide, eyes + 0.5f, from + kLookAhead + 1.0f});
    const engine::RayRegion& world = mAhead;
    mAirRivals.clear();
    // Only from the flat water: a lane change started on a ramp is still under way at the
    // take-off and can carry the board into what the new lane went round.
    game::PlayerManager* racers = pos.y < kAirborne ? game::PlayerManager::Instance.get() : nullptr;
    if (racers)
        for (const engine::ObjectRef& robot : racers->robots()) {
            if (!robot || !robot->activeInHierarchy()) continue;
            const engine::Vec3 r = robot->position();
            if (r.y > kAirborne && r.z > pos.z && r.z - pos.z < kLookAhead) mAirRivals.push_back(r);
        }

    // Keep the lane while it is clear; otherwise take the clear lane nearest to where the
    // surfer is that it can get to without crossing what lies in the lanes on the way, else
    // the nearest clear lane, or, with none clear, the one that is free the farthest.
    mTargetX = engine::clampf(mTargetX, -kLaneEdge, kLaneEdge);
    if (laneFree(world, pos, mTargetX) < kLookAhead) {
        mLanes.clear();
        for (float x = -kLaneEdge; x <= kLaneEdge + 1e-3f; x += kLaneScan)
            mLanes.push_back({x, laneFree(world, pos, x)});
        // Whether the lanes between the surfer and `to` are free past where the board crosses
        // them: it goes about kCrossAhead along the course for every unit across.
        const auto reachable = [&](float to) {
            for (const Lane& l : mLanes) {
                const float across = std::fabs(l.x - pos.x);
                const bool between = (l.x - pos.x) * (to - pos.x) > 0.0f &&
                                     across < std::fabs(to - pos.x) && across > kLaneScan;
                if (between && l.free < kCrossAhead * across + kBoardReach) return false;
            }
            return true;
        };
        float nearestClear = mTargetX, nearestReachable = mTargetX, farthest = mTargetX;
        float nearestGap = 1e9f, reachableGap = 1e9f, farthestFree = -1.0f, farthestGap = 1e9f;
        for (const Lane& l : mLanes) {
            const float gap = std::fabs(l.x - pos.x);
            if (l.free >= kLookAhead && gap < nearestGap) {
                nearestClear = l.x;
                nearestGap = gap;
            }
            if (l.free >= kLookAhead && gap < reachableGap && reachable(l.x)) {
                nearestReachable = l.x;
                reachableGap = gap;
            }
            if (l.free > farthestFree + 0.5f ||
                (l.free > farthestFree - 0.5f && gap < farthestGap)) {
                farthest = l.x;
                farthestFree = std::max(l.free, farthestFree);
                farthestGap = gap;
            }
        }
        mTargetX = reachableGap < 1e9f ? nearestReachable
                   : nearestGap < 1e9f ? nearestClear
                                       : farthest;
    }

    // A drag moves the board in the next physics step: until it has, the board is about where
    // it was (a board sliding along a rock drifts a little) and another step would overshoot.
    const bool moved = std::fabs(pos.x - mSteeredFrom) >= 0.5f * std::fabs(mSteeredBy);
    if (!moved && e.time().frameCount < mSteeredFrame + 4) return;
    const float errorPixels = (mTargetX - pos.x) * kPixelsPerUnit;
    if (std::fabs(errorPixels) < kMinAcross * 0.5f) return;
    const float across =
        std::copysign(engine::clampf(std::fabs(errorPixels), kMinAcross, kMaxAcross), errorPixels);
    const float down = std::sqrt(std::max(0.0f, kPadTravel * kPadTravel - across * across));
    mWobble = -mWobble;
    const engine::Vec2 next{mFinger.x + across, mFinger.y + down * mWobble};
    if (next.x < 20.0f || next.x > 1060.0f) {
        // Out of screen to drag on: lift and put the finger down again in the middle.
        lift(e);
        press(e, kHoldPoint);
        return;
    }
    mFinger = next;
    mSteeredFrom = pos.x;
    mSteeredBy = across / kPixelsPerUnit;
    mSteeredFrame = e.time().frameCount;
    engine::ui(e).pointerMove(kPointer, mFinger);
}

}  // namespace swell
