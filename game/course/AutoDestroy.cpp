// One countdown per piece, started the first time the behaviour runs.
#include "game/course/AutoDestroy.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace game {

void AutoDestroy::onFirstActive() { invoke(&AutoDestroy::destroySelf, 1.0f); }

void AutoDestroy::destroySelf() { engine().destroyImmediate(gameObject()); }

void AutoDestroy::registerType(engine::TypeRegistry& types) {
    types.component<AutoDestroy>(kTypeName).operation("destroySelf", &AutoDestroy::destroySelf);
}

}  // namespace game
