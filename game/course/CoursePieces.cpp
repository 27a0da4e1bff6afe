// Bomb set-off, flip flag and tilt tool.
#include "game/course/CoursePieces.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Services.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameConfig.h"
#include "game/core/Tags.h"

namespace game {

using engine::GameObject;

namespace {
// Three independent behaviours driven by engine callbacks. A racer entering the bomb's trigger
// frees its leaf pieces and starts the timer that ends in destroySelf; the board keeps one flag
// that water contact clears and a trigger exit sets; the tilt tool turns its object on a key
// press. registerCoursePieces enters all three in the type registry.
constexpr float kBombLifetime = 2.0f;
constexpr float kTiltStep = 10.0f;

// Null when the contact has neither object, so the result is tested before use.
GameObject* touchedBody(const engine::Contact& c) { return c.otherBody ? c.otherBody : c.other; }
}  // namespace

void BombTrigger::onTriggerEnter(const engine::Contact& c) {
    if (!c.other) return;
    const bool player = c.other->compareTag(tags::kPlayer);
    if (!player && !c.other->compareTag(tags::kEnemy)) return;
    // A missing configuration costs only the sound; the bomb still breaks.
    if (player)
        if (auto cfg = MyGame::Config(engine()))
            engine::audio(engine()).playClipAtPoint(cfg->AgainstWood, gameObject().position());
    setChildrenNoKinematic(gameObject());
    invoke(&BombTrigger::destroySelf, kBombLifetime);
}

void BombTrigger::setChildrenNoKinematic(engine::GameObject& node) {
    const int count = node.childCount();
    for (int i = 0; i < count && i < node.childCount(); ++i) {
        engine::GameObject& child = node.child(i);
        // With bomb, frame and plank nested in that order, the walk passes through the frame and
        // frees the plank. A bomb without children frees nothing, not even its own body.
        if (child.childCount() > 0)
            setChildrenNoKinematic(child);
        else if (auto* body = child.getComponent<engine::Rigidbody>())
            body->setKinematic(false);
    }
}

void BombTrigger::destroySelf() { engine().destroyImmediate(gameObject()); }

void Board::onContactBegin(const engine::Contact& c) {
    if (GameObject* other = touchedBody(c); other && other->compareTag(tags::kWater))
        mCanFlip = false;
}

void Board::onTriggerEnter(const engine::Contact&) { log().info("OnTriggerEnter"); }
// Leaving any trigger volume counts, whatever its tag.
void Board::onTriggerExit(const engine::Contact&) { mCanFlip = true; }

void Root::onFrame() {
    // Multiplying on the right turns about the object's own axis, and the steps add up: nine
    // presses make 90 degrees.
    if (engine::ui(engine()).keyWentDown("r"))
        gameObject().setLocalRotation(gameObject().localRotation() *
                                      engine::quatFromEuler({kTiltStep, 0.0f, 0.0f}));
}

void Root::onContactBegin(const engine::Contact&) { log().info("OnCollisionEnter"); }

void registerCoursePieces(engine::TypeRegistry& types) {
    types.component<BombTrigger>(BombTrigger::kTypeName)
        .operation("destroySelf", &BombTrigger::destroySelf);
    types.component<Board>(Board::kTypeName);
    types.component<Root>(Root::kTypeName);
}

}  // namespace game
