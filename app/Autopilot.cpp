// What the pilot sees and does, frame by frame.
#include "app/Autopilot.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Services.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Tags.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace swell {

namespace {
constexpr int kPointer = 7;          // any id the desktop never uses
constexpr double kReadDelay = 0.6;   // a person glances at a screen before pressing
constexpr float kLookAhead = 30.0f;  // units along +z
constexpr float kLaneWidth = 2.5f;
constexpr float kPixelsPerUnit = 1.0f / 0.025f;  // the surfer's drag scale
constexpr float kStepPixels = 24.0f;             // above both drag thresholds
const engine::Vec2 kHoldPoint{540.0f, 1400.0f};

bool shown(const engine::ObjectRef& o) { return o && o->activeInHierarchy(); }

bool isHazard(const engine::GameObject* o) {
    return o && (o->compareTag(game::tags::kObstacle) || o->compareTag(game::tags::kShore));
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

void Autopilot::press(engine::Engine& e, const engine::Vec2& at) {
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
        case Screen::Racing:
            if (!mFingerDown)
                press(e, kHoldPoint);
            else
                steer(e);
            break;
        case Screen::Result:
        case Screen::Continue:
            lift(e);
            if (!settled || mClicked) break;
            mClicked = ui.click(mScreen == Screen::Result ? "NextButton" : "ContinueButton");
            if (mClicked) ++mPresses;
            break;
    }
}

void Autopilot::steer(engine::Engine& e) {
    game::SurfingPlay* play = game::SurfingPlay::Instance.get();
    game::Hero* hero = play ? play->Player.get() : nullptr;
    if (!hero || hero->inFlight()) return;
    const engine::Vec3 pos = hero->gameObject().position();
    engine::PhysicsWorld& world = engine::physics(e);

    // How far each lane is free ahead, looking just above the water.
    auto freeAhead = [&](float x) {
        engine::RaycastHit hit;
        const engine::Vec3 origin{x, pos.y + 0.6f, pos.z + 1.5f};
        if (world.raycast(origin, engine::kWorldForward, kLookAhead, hit) && isHazard(hit.object))
            return hit.distance;
        return kLookAhead;
    };
    const float here = freeAhead(mTargetX);
    if (here < kLookAhead) {
        float best = mTargetX;
        float bestFree = here;
        for (float offset : {kLaneWidth, -kLaneWidth, 2 * kLaneWidth, -2 * kLaneWidth}) {
            const float x = engine::clampf(mTargetX + offset, -8.5f, 8.5f);
            const float f = freeAhead(x);
            if (f > bestFree + 0.5f) {
                best = x;
                bestFree = f;
            }
        }
        mTargetX = best;
    }
    const float error = mTargetX - pos.x;
    if (std::fabs(error) * kPixelsPerUnit < kStepPixels) return;
    const float step = error > 0.0f ? kStepPixels : -kStepPixels;
    const float nextX = mFinger.x + step;
    if (nextX < 20.0f || nextX > 1060.0f) {
        // Out of screen to drag on: lift and put the finger down again in the middle.
        lift(e);
        press(e, kHoldPoint);
        return;
    }
    mFinger.x = nextX;
    engine::ui(e).pointerMove(kPointer, mFinger);
}

}  // namespace swell
