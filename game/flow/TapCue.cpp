// When the held finger stops counting, and until the next pointer down.
#include "game/flow/TapCue.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Show.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"
#include "game/surfer/TouchPad.h"

namespace game {

void TapCue::onFirstActive() {
    mShowing = false;
    setShown(Cue, false);
}

void TapCue::onFrame() {
    const Hero* hero = Player.get();
    const TouchPad* pad = Pad.get();
    const SurfingPlay* play = SurfingPlay::Instance.get();
    const bool racing = hero && pad && play && play->IsGameStart;
    // Up once a finger is on the pad and the surfer does not count it; a fresh press counts and
    // takes it down. Lifting the finger leaves it up: the press still does not count.
    if (!racing || hero->pressing())
        show(false);
    else if (pad->held())
        show(true);
    if (!mShowing) return;
    mAge += engine().time().deltaTime;
    engine::Text* t = Cue.get();
    if (!t) return;
    const float beat = 0.5f + 0.5f * std::sin(mAge * kPulsesPerSecond * 6.2831853f);
    t->gameObject().setLocalScale(engine::Vec3(1.0f + 0.18f * beat));
}

void TapCue::show(bool on) {
    if (on == mShowing) return;
    mAge = 0.0f;
    mShowing = on;
    setShown(Cue, on);
}

void TapCue::registerType(engine::TypeRegistry& types) {
    types.component<TapCue>(kTypeName)
        .field("Player", &TapCue::Player)
        .field("Pad", &TapCue::Pad)
        .field("Cue", &TapCue::Cue);
}

}  // namespace game
