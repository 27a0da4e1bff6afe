// What the pilot sees and does, frame by frame.
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "app/FlightPlan.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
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
// And just above the board's bottom: a shore sloping into the water is met there first, where
// looks at eye height pass over it.
constexpr float kSkimHeight = 0.02f;
// A beach goes on sloping down under the water past its waterline, and a board riding there
// touches it and is stranded: the shore is looked for this much farther out on either side.
constexpr float kShoreRoom = 0.6f;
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

// A rival this close ahead is in the way. It rides on as the board does, and running into one
// costs less than a rock does: it weighs as a hazard this much farther on.
constexpr float kRivalRange = 12.0f;
// ...once it is ahead of the board's nose (half the board's 2.4 ahead of its middle): one
// alongside is not run into by riding on, and swerving from it can cross a rock.
constexpr float kNose = 1.2f;
constexpr float kBoardHeight = 0.6f;
// A loose piece that has come down lies on the water about this high (a stave is 0.2 thick).
constexpr float kPieceRest = 0.1f;
// A rival in the air ahead can be stopped short there (a flip board's post, another rival) and
// cannot turn aside; the looks at eye height pass under it. A lane this close across to it is
// in the way until the rival is down.
constexpr float kAirborne = 0.5f;
constexpr float kAirRivalAcross = 1.6f;
// A lane change at full speed goes about this far along the course for every unit across, and
// the board reaches this far ahead of its middle.
constexpr float kCrossAhead = 1.8f;
constexpr float kBoardReach = 2.0f;
// A robot stopped where the next flight passes (caught on a flip board's post, most often)
// shakes itself loose with sidesteps of up to 2 across, at random and at any moment; the pilot
// cannot turn aside in the air. A lane this close across to one is in the way as a rival is (two
// boards' half widths and a step), from the take-off zone on to this far beyond it.
constexpr float kStalledSpeed = 2.0f;
constexpr float kStalledReach = 3.5f;
constexpr float kFlightBeyond = 45.0f;
constexpr float kTakeOffBefore = 3.0f;
// Far more than the float sums of a look along the course can lose: a box this near a look's
// line may be met by it.
constexpr float kHarmRoom = 0.01f;

// Obstacles, the shore and the pieces of a bomb are what cost a race when run into. A piece a
// bomb has let go of flies on: the looks pass it and the pilot foresees it.
unsigned kindsOf(const engine::GameObject& o) {
    using K = Autopilot::Kinds;
    const bool shore = o.compareTag(game::tags::kShore);
    const bool inBomb = o.getComponentInParent<game::BombTrigger>() != nullptr;
    const engine::Rigidbody* body = inBomb ? o.getComponent<engine::Rigidbody>() : nullptr;
    unsigned kinds = 0;
    if (shore || inBomb || o.compareTag(game::tags::kObstacle)) kinds |= K::kHazard;
    if (body && !body->kinematic()) kinds |= K::kLoose;
    if (o.compareTag(game::tags::kEnemy)) kinds |= K::kRival;
    if (shore) kinds |= K::kShore;
    return kinds;
}

// How far ahead along +z from `from` a shore lies; everything else is seen past.
float shoreAhead(const engine::RayRegion& world, Autopilot::Kinds& kinds, engine::Vec3 from) {
    float travelled = 0.0f;
    for (int look = 0; look < 4 && travelled < kLookAhead; ++look) {
        engine::RaycastHit hit;
        if (!world.raycast(from, engine::kWorldForward, kLookAhead - travelled, hit)) break;
        if ((kinds.of(hit.bodyObject) | kinds.of(hit.object)) & Autopilot::Kinds::kShore)
            return travelled + hit.distance;
        const float past = hit.distance + 0.05f;
        travelled += past;
        from.z += past;
    }
    return kLookAhead;
}

// How far ahead the way is free along +z from `from`: of hazards, and also of rivals close
// enough to run into; everything else, loose pieces too, is seen past.
Autopilot::Free freeAhead(const engine::RayRegion& world, Autopilot::Kinds& kinds,
                          engine::Vec3 from) {
    using K = Autopilot::Kinds;
    Autopilot::Free free{kLookAhead, kLookAhead};
    float travelled = 0.0f;
    for (int look = 0; look < 4 && travelled < kLookAhead; ++look) {
        engine::RaycastHit hit;
        if (!world.raycast(from, engine::kWorldForward, kLookAhead - travelled, hit)) break;
        const float at = travelled + hit.distance;
        const unsigned body = kinds.of(hit.bodyObject);
        if (((body | kinds.of(hit.object)) & K::kHazard) && !(body & K::kLoose)) {
            free.hazard = at;
            free.any = std::min(free.any, at);
            return free;
        }
        if ((body & K::kRival) && at < kRivalRange && at > kNose - kTail)
            free.any = std::min(free.any, at + kRivalRange);
        const float past = hit.distance + 0.05f;
        travelled += past;
        from.z += past;
    }
    return free;
}
}  // namespace

unsigned Autopilot::Kinds::of(const engine::GameObject* o) {
    if (!o) return 0;
    for (const Seen& seen : mSeen)
        if (seen.object == o) return seen.kinds;
    const unsigned kinds = kindsOf(*o);
    mSeen.push_back({o, kinds});
    return kinds;
}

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
        if (now == Screen::Racing) mPiecesFound = false;  // a new race: its own course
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
            const bool flying = hero && hero->inFlight();
            if (flying && !mFlying) {  // just taken off: aim level
                mTakeOffStep = e.time().fixedStepCount;
            }
            mFlying = flying;
            if (flying && mSkill == Skill::Expert)
                fly(e, *hero);
            else if (flying)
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
    const float dt = e.time().fixedDeltaTime;
    const float y = self.position().y;
    const int flown = static_cast<int>(e.time().fixedStepCount - mTakeOffStep);
    const Fall fall{g, body ? 1.0f - body->drag * dt : 1.0f, dt};
    const float rate = hero.RotateSpeed, top = hero.MaxRotateSpeed;
    // The flight lasts until the board meets the water, and when that is depends on how the
    // plan turns it: each plan is weighed at its own landing. Holding past the landing is
    // holding to the end, so the plans stop at the first that holds all the way down.
    const std::vector<int>& landsAt = mLandings.plan(y, vy, pitch, rate, top, fall);
    const int best = planHoldStepsEach({pitch, rate, top, hero.flightSpin(), 0, flown}, landsAt,
                                       mLandings.spins());
    if (best > 0 && !mFingerDown)
        press(e, kHoldPoint);
    else if (best == 0 && mFingerDown)
        lift(e);
}

Autopilot::Free Autopilot::laneFree(const engine::RayRegion& world, const engine::Vec3& pos,
                                    float x) {
    static const int looks = static_cast<int>(std::ceil(2.0f * kShoulder / kLookSpacing));
    Free free{kLookAhead, kLookAhead};
    const auto meet = [&free](const Free& f) {
        free.hazard = std::min(free.hazard, f.hazard);
        free.any = std::min(free.any, f.any);
    };
    // A look that nothing able to stop it lies across is free all the way: only the others are
    // cast, when the lane's looks stay where the region answers for them.
    const float wide = kShoulder + kShoreRoom + kHarmRoom;
    const engine::Vec3 lo{x - wide, pos.y + kSkimHeight, pos.z + kTail};
    const engine::Vec3 hi{x + wide, pos.y + kEyeHeight, pos.z + kTail + kLookAhead + kHarmRoom};
    const bool judged = world.covers(lo, hi);
    mLaneHarms.clear();
    for (Harm& h : mHarms) {
        if (h.hi.x + kHarmRoom < lo.x || h.lo.x - kHarmRoom > hi.x) continue;
        if (!h.known) {
            const unsigned body = mKinds.of(h.bodyObject), own = mKinds.of(h.object);
            h.kinds = (body | own) & (Kinds::kHazard | Kinds::kShore);
            if ((body & Kinds::kRival) && h.lo.z < mRivalsEnd) h.kinds |= Kinds::kRival;
            h.known = true;
        }
        if (h.kinds) mLaneHarms.push_back(h);
    }
    const auto cast = [&](const engine::Vec3& from, unsigned kinds) {
        return !judged || mayStop(from, kinds);
    };
    constexpr unsigned kStops = Kinds::kHazard | Kinds::kRival;
    for (int i = 0; i <= looks; ++i) {
        const float side = -kShoulder + 2.0f * kShoulder * static_cast<float>(i) / looks;
        const engine::Vec3 eye{x + side, pos.y + kEyeHeight, pos.z + kTail};
        if (cast(eye, kStops)) meet(freeAhead(world, mKinds, eye));
        const engine::Vec3 skim{x + side, pos.y + kSkimHeight, pos.z + kTail};
        if (cast(skim, kStops)) meet(freeAhead(world, mKinds, skim));
    }
    for (const float side : {-kShoulder - kShoreRoom, kShoulder + kShoreRoom}) {
        const engine::Vec3 from{x + side, pos.y + kSkimHeight, pos.z + kTail};
        if (!cast(from, Kinds::kShore)) continue;
        const float shore = shoreAhead(world, mKinds, from);
        meet({shore, shore});
    }
    for (const engine::Vec3& r : mAirRivals)
        if (std::fabs(r.x - x) < kAirRivalAcross) free.any = std::min(free.any, r.z - pos.z);
    for (const engine::Vec3& r : mStalled)
        if (std::fabs(r.x - x) < kStalledReach)
            free.any = std::min(free.any, r.z - pos.z + kRivalRange);
    for (const Block& b : mLoose)
        if (std::fabs(b.x - x) < kShoulder + b.half) meet({b.at, b.at});
    return free;
}

// What the looks of this frame may pass through. Only a hazard, a shore or a rival near enough
// to count changes what a look finds (the rest it sees past); each is classed when a lane's
// looks first come near it.
void Autopilot::findHarms(const engine::Vec3& pos) {
    mAhead.candidates(engine::kDefaultRaycastLayers, mCandidates);
    mHarms.clear();
    mRivalsEnd = pos.z + kTail + kRivalRange + kHarmRoom;
    // The looks run at two heights from the same place along: what lies wholly above, below,
    // behind or beyond them is never met.
    const float low = pos.y + kSkimHeight - kHarmRoom, high = pos.y + kEyeHeight + kHarmRoom;
    const float near = pos.z + kTail - kHarmRoom, far = pos.z + kTail + kLookAhead + kHarmRoom;
    for (const engine::RayRegion::Candidate& c : mCandidates)
        if (c.hi.y >= low && c.lo.y <= high && c.hi.z >= near && c.lo.z <= far)
            mHarms.push_back({c.lo, c.hi, c.object, c.bodyObject, 0, false});
}

bool Autopilot::mayStop(const engine::Vec3& from, unsigned kinds) const {
    for (const Harm& h : mLaneHarms)
        if ((h.kinds & kinds) && from.x >= h.lo.x - kHarmRoom && from.x <= h.hi.x + kHarmRoom &&
            from.y >= h.lo.y - kHarmRoom && from.y <= h.hi.y + kHarmRoom &&
            h.hi.z + kHarmRoom >= from.z && h.lo.z - kHarmRoom <= from.z + kLookAhead)
            return true;
    return false;
}

void Autopilot::findPieces(engine::Engine& e) {
    mPieces.clear();
    mTakeOffs.clear();
    mPiecesFound = true;
    const auto walk = [&](auto& self, engine::GameObject& o, bool inBomb) -> void {
        inBomb = inBomb || o.getComponent<game::BombTrigger>();
        if (inBomb && o.childCount() == 0 && o.getComponent<engine::Rigidbody>())
            mPieces.push_back(o.ref());
        if (o.compareTag(game::tags::kTakeOff)) mTakeOffs.push_back(o.position().z);
        for (engine::GameObject* c : o.children()) self(self, *c, inBomb);
    };
    engine::SceneManager& scenes = engine::sceneManager(e);
    for (int i = 0; i < scenes.sceneCount(); ++i)
        for (engine::GameObject* root : scenes.rootObjects(scenes.sceneAt(i).id))
            walk(walk, *root, false);
}

// Each loose piece flies on as a body does (gravity, then its drag) and comes to lie on the
// water; the board rides on at its speed in a lane. Where the two overlap along the course and
// in height, the piece is in the way of the lanes it covers, as far along as the board has got.
void Autopilot::foreseePieces(engine::Engine& e, const game::Hero& hero) {
    mLoose.clear();
    if (!mPiecesFound) findPieces(e);
    const engine::Rigidbody* board = hero.Board.get();
    if (!board) return;
    const engine::Vec3 pos = hero.gameObject().position();
    const engine::Vec3 boardV = board->velocity();
    const float speed = std::max(1.0f, boardV.z);
    const float dt = e.time().fixedDeltaTime;
    const float g = engine::physics(e).gravity().y;
    const bool climbing = pos.y > kAirborne;
    const int steps = std::min(400, static_cast<int>(std::ceil(kLookAhead / speed / dt)) + 1);
    for (const engine::ObjectRef& ref : mPieces) {
        const engine::GameObject* piece = ref.get();
        const engine::Rigidbody* body = piece ? piece->getComponent<engine::Rigidbody>() : nullptr;
        if (!body || body->kinematic() || !piece->activeInHierarchy()) continue;
        const float r = 0.5f * glm::length(piece->lossyScale());
        engine::Vec3 p = piece->position(), v = body->velocity();
        const float keep = 1.0f - body->drag * dt;
        float lo = 1e9f, hi = -1e9f, at = -1.0f;
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) * dt;
            v.y += g * dt;
            v *= keep;
            p += v * dt;
            if (p.y < kPieceRest) {
                p.y = kPieceRest;
                v.y = 0.0f;
            }
            const float along = pos.z + speed * t;
            if (p.z + r < along - kNose) break;  // the board is past it
            if (p.z - r > along + kNose) continue;
            const float y =
                climbing ? std::max(0.0f, pos.y + boardV.y * t + 0.5f * g * t * t) : pos.y;
            if (p.y - r > y + kBoardHeight || p.y + r < y) continue;
            if (at < 0.0f) at = speed * t + kNose - kTail;
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        if (at >= 0.0f && at < kLookAhead)
            mLoose.push_back({0.5f * (lo + hi), 0.5f * (hi - lo) + r, at});
    }
}

void Autopilot::findStalled(const game::Hero& hero) {
    mStalled.clear();
    const engine::Vec3 pos = hero.gameObject().position();
    float& takeOff = mNextTakeOff;
    takeOff = 1e9f;
    for (float z : mTakeOffs)
        if (z > pos.z - kTakeOffBefore) takeOff = std::min(takeOff, z);
    if (takeOff - pos.z > kLookAhead) return;
    game::PlayerManager* racers = game::PlayerManager::Instance.get();
    if (!racers) return;
    for (const engine::ObjectRef& robot : racers->robots()) {
        if (!robot || !robot->activeInHierarchy()) continue;
        const engine::Vec3 r = robot->position();
        if (r.z <= pos.z || r.z - pos.z > kLookAhead || r.z < takeOff - kTakeOffBefore ||
            r.z > takeOff + kFlightBeyond)
            continue;
        const game::Hero* h = robot->getComponent<game::Hero>();
        const engine::Rigidbody* body = h ? h->Board.get() : nullptr;
        if (body && std::fabs(body->velocity().z) < kStalledSpeed) mStalled.push_back(r);
    }
}

void Autopilot::steer(engine::Engine& e) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    game::Hero* hero = play ? play->Player.get() : nullptr;
    if (!hero || hero->inFlight()) return;
    const engine::Vec3 pos = hero->gameObject().position();
    // Every look of this frame starts at the eyes' height, across the lanes and a little
    // behind the nose, and reaches kLookAhead on: what lies there is gathered once.
    const float eyes = pos.y + kEyeHeight, from = pos.z + kTail;
    const float wide = kLaneEdge + kShoulder + kShoreRoom + 0.5f;
    mAhead.gather(engine::physics(e), {-wide, eyes - 0.5f, from - 0.5f},
                  {wide, eyes + 0.5f, from + kLookAhead + 1.0f});
    const engine::RayRegion& world = mAhead;
    mKinds.clear();
    findHarms(pos);
    mAirRivals.clear();
    // From a ramp too: a lane change that cannot be finished before the take-off is judged
    // where the board will fly (below), so it no longer carries the board into what the new
    // lane went round.
    game::PlayerManager* racers = game::PlayerManager::Instance.get();
    if (racers)
        for (const engine::ObjectRef& robot : racers->robots()) {
            if (!robot || !robot->activeInHierarchy()) continue;
            const engine::Vec3 r = robot->position();
            if (r.y > kAirborne && r.z > pos.z && r.z - pos.z < kLookAhead) mAirRivals.push_back(r);
        }
    foreseePieces(e, *hero);
    findStalled(*hero);

    // Keep the lane while it is clear. Otherwise weigh every lane by how far the board would
    // get on the way there and along it, then by how far the lane itself is free, then by how
    // near it is: the nearest clear lane that can be reached, else the way that gets farthest.
    // A board that takes off moving across (shoved by a rival, say) keeps moving so in the air:
    // before a take-off only lanes from which that carries it no farther than the lane edge.
    float lo = -kLaneEdge, hi = kLaneEdge;
    const engine::Rigidbody* board = hero->Board.get();
    if (board && mNextTakeOff - pos.z < kLookAhead) {
        const engine::Vec3 v = board->velocity();
        const float drift = v.x * kFlightBeyond / std::max(10.0f, v.z);
        lo = std::max(lo, -kLaneEdge - drift);
        hi = std::min(hi, kLaneEdge - drift);
        if (lo > hi) lo = hi = engine::clampf(-drift, -kLaneEdge, kLaneEdge);
    }
    mTargetX = engine::clampf(mTargetX, lo, hi);
    if (laneFree(world, pos, mTargetX).any < kLookAhead) {
        mLanes.clear();
        for (float x = lo; x <= hi + 1e-3f; x += kLaneScan)
            mLanes.push_back({x, laneFree(world, pos, x)});
        // The board cannot turn aside in the air: a lane too far across to reach before the
        // take-off is flown where the board has got to by then (give or take a unit), and is
        // free only as far as that is.
        const float reach = mNextTakeOff - pos.z < kLookAhead
                                ? std::max(0.0f, mNextTakeOff - pos.z - 1.0f) / kCrossAhead
                                : 1e9f;
        mOwn.clear();
        for (const Lane& to : mLanes) {
            float free = to.free.any;
            if (std::fabs(to.x - pos.x) > reach) {
                const float flownAt = pos.x + std::copysign(reach, to.x - pos.x);
                for (const Lane& l : mLanes)
                    if (std::fabs(l.x - flownAt) <= 1.0f) free = std::min(free, l.free.any);
            }
            mOwn.push_back(free);
        }
        // A lane change at full speed goes about kCrossAhead along the course for every unit
        // across: a lane on the way whose hazard comes before the board has crossed it stops
        // the board there.
        const auto wayFree = [&](size_t i) {
            const Lane& to = mLanes[i];
            float free = mOwn[i];
            for (const Lane& l : mLanes) {
                const float across = std::fabs(l.x - pos.x);
                const bool between = (l.x - pos.x) * (to.x - pos.x) > 0.0f &&
                                     across < std::fabs(to.x - pos.x) && across > kLaneScan;
                if (between && l.free.hazard < kCrossAhead * across + kBoardReach)
                    free = std::min(free, l.free.hazard);
            }
            return free;
        };
        constexpr float kSame = 0.5f;  // free distances this close count as equal
        mWays.clear();
        float bestWay = 0.0f, bestFree = 0.0f, bestGap = 1e9f;
        for (size_t i = 0; i < mLanes.size(); ++i) {
            mWays.push_back(wayFree(i));
            bestWay = std::max(bestWay, mWays.back());
        }
        for (size_t i = 0; i < mLanes.size(); ++i)
            if (mWays[i] >= bestWay - kSame) bestFree = std::max(bestFree, mOwn[i]);
        for (size_t i = 0; i < mLanes.size(); ++i) {
            const float gap = std::fabs(mLanes[i].x - pos.x);
            if (mWays[i] >= bestWay - kSame && mOwn[i] >= bestFree - kSame && gap < bestGap) {
                mTargetX = mLanes[i].x;
                bestGap = gap;
            }
        }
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
