// The tilt tool: turns its object a fixed step per key press while a course is being laid out.
#include "game/course/Root.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/EngineSetup.h"
#include "engine/ui/UiSystem.h"

namespace game {

namespace {
constexpr float kTiltStep = 10.0f;  // degrees per press
}  // namespace

void Root::onFrame() {
    if (engine::ui(engine()).keyWentDown("r"))
        gameObject().setLocalRotation(gameObject().localRotation() *
                                      engine::quatFromEuler({kTiltStep, 0.0f, 0.0f}));
}

void Root::onContactBegin(const engine::Contact&) { log().info("OnCollisionEnter"); }

void Root::registerType(engine::TypeRegistry& types) { types.component<Root>(kTypeName); }

}  // namespace game
