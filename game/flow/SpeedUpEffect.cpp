// Measures the offset once when first active, then keeps it every frame.
#include "game/flow/SpeedUpEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace game {

void SpeedUpEffect::onFirstActive() {
    if (engine::GameObject* target = FollowObj.get())
        mOffset = gameObject().position() - target->position();
}

void SpeedUpEffect::onFrame() {
    if (engine::GameObject* target = FollowObj.get())
        gameObject().setPosition(mOffset + target->position());
}

void SpeedUpEffect::registerType(engine::TypeRegistry& types) {
    types.component<SpeedUpEffect>(kTypeName).field("FollowObj", &SpeedUpEffect::FollowObj);
}

}  // namespace game
