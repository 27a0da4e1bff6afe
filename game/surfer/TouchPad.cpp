// Pointer forwarding with the travel threshold.
#include "game/surfer/TouchPad.h"

#include "engine/core/TypeRegistry.h"
#include "game/surfer/Hero.h"

namespace game {

namespace {
constexpr float kTravelThreshold = 20.0f;  // pixels, strictly more
}

void TouchPad::onPointerDown(const engine::PointerEvent& e) {
    ++mFingers;
    lastPosition = e.position;
    if (Hero* hero = MainPlayer.get()) hero->touchDown(e);
}

void TouchPad::onPointerDrag(const engine::PointerEvent& e) {
    // Measured from the last press or forwarded drag, not the last event, so slow movement adds
    // up: steps of 12 pixels give 12, dropped, then 24, forwarded.
    if (glm::length(e.position - lastPosition) <= kTravelThreshold) return;
    lastPosition = e.position;
    if (Hero* hero = MainPlayer.get()) hero->touchDrag(e);
}

void TouchPad::onPointerUp(const engine::PointerEvent& e) {
    // An up without a counted down leaves zero; at -1, the next press would still read as not
    // held().
    if (mFingers > 0) --mFingers;
    if (Hero* hero = MainPlayer.get()) hero->touchUp(e);
}

void TouchPad::registerType(engine::TypeRegistry& types) {
    types.component<TouchPad>(kTypeName).field("MainPlayer", &TouchPad::MainPlayer);
}

}  // namespace game
