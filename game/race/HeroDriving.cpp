// How a robot drives: it looks ahead for obstacles, glides into a clear lane, sidesteps what it
// bumps into and shakes itself loose when it stops making progress.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/EngineSetup.h"
#include "game/core/Tags.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace game {

namespace {
const Vec3 kProbeLift{0.0f, 0.1f, 0.0f};
constexpr float kRoadProbeLength = 30.0f;
constexpr float kLaneStep = 2.0f;
// The +x bound is compared in double precision and the -x bound as a float, so a candidate of
// exactly 9.58f passes on the +x side while -9.58f fails on the -x side.
constexpr double kPlusXBound = 9.58;
constexpr float kMinusXBound = -9.58f;
constexpr float kClearWait = 0.4f;
constexpr float kBusyWait = 0.2f;
constexpr float kProgressDistance = 0.5f;
constexpr float kGlideRate = 10.0f;  // per second of frame time
constexpr float kGlideTolerance = 0.1f;
// A glide held back by the course must not hang the road search: when it has come no closer
// (by more than a centimetre) for this long, it gives up.
constexpr double kGlideStallSeconds = 0.5;
constexpr float kGlideProgress = 0.01f;
constexpr float kEscapeWait = 0.2f;
constexpr float kEscapeProbeLength = 3.0f;
constexpr float kEscapeStep = 2.0f;
// The random nudge frees a robot caught on an edge, but not one lying capsized or stopped on a
// slope: after this many failed progress tests in a row it is righted, or, upright, moved once
// into the nearest lane that is clear ahead.
constexpr int kStuckTests = 10;
constexpr float kCapsizedAngle = 100.0f;
// A robot stuck standing on its tail (against a post, say) is turned too little for ResetHero,
// and no sidestep stands it back on the water: turned this far, it is set straight too.
constexpr float kNotRidingAngle = 45.0f;

bool isObstacle(const GameObject* o) { return o && o->compareTag(tags::kObstacle); }
}  // namespace

std::vector<float> laneCandidates(float x, int side) {
    std::vector<float> lanes;
    float c = x;
    if (side > 0) {
        for (c += kLaneStep; static_cast<double>(c) < kPlusXBound; c += kLaneStep)
            lanes.push_back(c);
    } else {
        for (c -= kLaneStep; c > kMinusXBound; c -= kLaneStep) lanes.push_back(c);
    }
    return lanes;
}

bool Hero::raceRunning() const {
    const SurfingPlay* play = SurfingPlay::Instance.get();
    return play && play->IsGameStart;
}

void Hero::startSearchRoad() {
    if (!IsPlayer) startRoutine(chossseRightRoad());
}

engine::Routine Hero::chossseRightRoad() {
    engine::PhysicsWorld& world = engine::physics(engine());
    Vec3 lastPos = gameObject().position();
    int stuckTests = 0;  // tests in a row that found no way made along the course
    while (raceRunning()) {
        const Vec3 pos = gameObject().position();
        engine::RaycastHit hit;
        ++mDriving.probes;
        if (!world.raycast(pos + kProbeLift, mPlanDir, kRoadProbeLength, hit)) {
            lastPos = pos;
            co_await engine::wait(kClearWait);
        } else if (!isObstacle(hit.object)) {
            lastPos = pos;
            co_await engine::wait(kBusyWait);
        } else {
            ++mDriving.searches;
            bool findRoad = false;
            Vec3 cc = pos;
            auto clear = [&](float x) {
                cc = {x, pos.y, pos.z};
                engine::RaycastHit lane;
                return !world.raycast(cc, mPlanDir, kRoadProbeLength, lane) ||
                       !isObstacle(lane.object);
            };
            const std::vector<float> plus = laneCandidates(pos.x, +1);
            if (plus.empty()) ++mDriving.edgeSearches;
            for (float x : plus)
                if ((findRoad = clear(x))) break;
            if (!findRoad) {
                for (float x : laneCandidates(pos.x, -1))
                    if ((findRoad = clear(x))) {
                        ++mDriving.toMinusX;
                        break;
                    }
            }
            if (findRoad) {
                ++mDriving.laneChanges;
                co_await avoidAdvance(cc.x);
            }
            lastPos = gameObject().position();
            co_await engine::wait(kBusyWait);
        }
        const Vec3 moved = gameObject().position() - lastPos;
        // A nudge's own sidestep passes the next test, so a robot nudged to and fro on the spot
        // would never count as stuck: what counts is the way made along the course.
        stuckTests = glm::dot(moved, mPlanDir) < kProgressDistance ? stuckTests + 1 : 0;
        bool recovered = false;
        if (stuckTests >= kStuckTests) {
            stuckTests = 0;
            recovered = recover();
        }
        // A recovery stands in for this test's nudge, which would overwrite its sidestep.
        if (!recovered && glm::length(moved) < kProgressDistance) {
            ++mDriving.nudges;
            moveLeftRight(static_cast<float>(engine().random().range(-2, 2)));
        }
    }
}

bool Hero::recover() {
    if (mCanFlip) return false;
    const float turned = turnedAway();
    if (turned > kCapsizedAngle) {
        ++mDriving.recoveries;
        ResetHero();
        return true;
    }
    if (turned > kNotRidingAngle) {
        ++mDriving.recoveries;
        gameObject().setLocalEulerAngles(mOriginAngles);
        return true;
    }
    engine::PhysicsWorld& world = engine::physics(engine());
    const Vec3 pos = gameObject().position();
    const std::vector<float> plus = laneCandidates(pos.x, +1);
    const std::vector<float> minus = laneCandidates(pos.x, -1);
    // Nearest first, the +x side first at equal distance, as the road search prefers it.
    for (size_t i = 0; i < std::max(plus.size(), minus.size()); ++i) {
        for (const std::vector<float>* side : {&plus, &minus}) {
            if (i >= side->size()) continue;
            const float x = (*side)[i];
            engine::RaycastHit lane;
            if (world.raycast({x, pos.y, pos.z}, mPlanDir, kRoadProbeLength, lane) &&
                isObstacle(lane.object))
                continue;
            ++mDriving.recoveries;
            moveLeftRight(x - pos.x);
            return true;
        }
    }
    return false;
}

engine::Routine Hero::avoidAdvance(float x) {
    float closest = std::fabs(gameObject().position().x - x);
    double closestAt = time().time;
    while (true) {
        const Vec3 pos = gameObject().position();
        const float gap = std::fabs(pos.x - x);
        if (gap <= kGlideTolerance) co_return;
        if (gap < closest - kGlideProgress) {
            closest = gap;
            closestAt = time().time;
        } else if (time().time - closestAt >= kGlideStallSeconds) {
            ++mDriving.blockedGlides;
            co_return;
        }
        const float t = engine::clampf(time().deltaTime * kGlideRate, 0.0f, 1.0f);
        gameObject().setPosition({pos.x + (x - pos.x) * t, pos.y, pos.z});
        co_await engine::nextFrame();
    }
}

engine::Routine Hero::avoidObstacle() {
    ++mDriving.escapes;
    engine::PhysicsWorld& world = engine::physics(engine());
    co_await engine::wait(kEscapeWait);
    Vec3 origin = gameObject().position() + kProbeLift;
    Vec3 direction = gameObject().forward();
    while (true) {
        engine::RaycastHit hit;
        if (!world.raycast(origin, direction, kEscapeProbeLength, hit) ||
            !isObstacle(hit.bodyObject))
            co_return;
        moveLeftRight(engine().random().range(-kEscapeStep, kEscapeStep));
        // The probe is built now, before the sidestep has been carried out by the next step.
        origin = gameObject().position() + kProbeLift;
        direction = gameObject().forward();
        co_await engine::wait(kEscapeWait);
    }
}

}  // namespace game
