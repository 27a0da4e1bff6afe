// Bomb set-off: the player's knock, the pieces let go, the bomb removed.
#include "game/course/BombTrigger.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EngineSetup.h"
#include "game/core/AudioManager.h"
#include "game/core/Tags.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace game {

namespace {
constexpr float kBombLifetime = 2.0f;
}  // namespace

// Reacts only to objects tagged as player or enemy. The knock sound is for the player alone, while
// any racer with a Hero has the bomb counted.
void BombTrigger::onTriggerEnter(const engine::Contact& c) {
    if (!c.other) return;
    const bool player = c.other->compareTag(tags::kPlayer);
    if (!player && !c.other->compareTag(tags::kEnemy)) return;
    if (player)
        AudioManager::playConfiguredAt(engine(), &GameConfig::AgainstWood, gameObject().position());
    if (auto* racer = c.other->getComponent<Hero>()) racer->countBomb();
    const int released = release(gameObject());
    // Once the pieces are loose, a later racer gets 0 from release; mBurst also keeps the race's
    // tally at one burst per bomb.
    if (released > 0 && !mBurst) {
        mBurst = true;
        if (SurfingPlay* play = SurfingPlay::Instance.get()) play->countBombBurst();
    }
    invoke(&BombTrigger::destroySelf, kBombLifetime);
}

void BombTrigger::setChildrenNoKinematic(engine::GameObject& node) { release(node); }

// Walks the tree depth first and counts only leaves that were still kinematic: two held leaves
// beside an inner node with one already free leaf give 2.
int BombTrigger::release(engine::GameObject& node) {
    int released = 0;
    const int count = node.childCount();
    // The child count is read again on each pass, so the index stays in range if the list shrinks
    // during the walk.
    for (int i = 0; i < count && i < node.childCount(); ++i) {
        engine::GameObject& child = node.child(i);
        if (child.childCount() > 0) {
            released += release(child);
        } else if (auto* body = child.getComponent<engine::Rigidbody>()) {
            // Tested before the flag is cleared, because afterwards a held piece and a free one
            // look alike.
            if (body->kinematic()) ++released;
            body->setKinematic(false);
        }
    }
    return released;
}

void BombTrigger::destroySelf() { engine().destroyImmediate(gameObject()); }

void BombTrigger::registerType(engine::TypeRegistry& types) {
    types.component<BombTrigger>(kTypeName).operation("destroySelf", &BombTrigger::destroySelf);
}

}  // namespace game
