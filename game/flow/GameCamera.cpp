// Exact follow, no smoothing: the offset is measured once and kept.
#include "game/flow/GameCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace game {

// Measures the camera's offset from its target once, on first activation, then puts the camera at
// target plus offset after every frame, or at once on Reset. Without a target the camera stays
// where it is.
void GameCamera::onFirstActive() {
    engine::GameObject* target = FollowObj.get();
    if (!target) return;
    mOffset = gameObject().position() - target->position();
    originX = target->position().x;
}

void GameCamera::follow() {
    engine::GameObject* target = FollowObj.get();
    if (!target) return;
    // With the camera at z -8 and the target at z 2 the measured offset is -10, so a target at z
    // 50 puts the camera at z 40.
    gameObject().setPosition(mOffsetAdd + mOffset + target->position());
}

void GameCamera::onAfterFrame() { follow(); }
void GameCamera::Reset() { follow(); }

void GameCamera::registerType(engine::TypeRegistry& types) {
    types.component<GameCamera>(kTypeName)
        .field("FollowObj", &GameCamera::FollowObj)
        .operation("Reset", &GameCamera::Reset)
        .operation("resetDistance", &GameCamera::resetDistance);
}

}  // namespace game
