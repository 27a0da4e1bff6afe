// The flip flag of a board: cleared by the water, set when a trigger volume is left.
#include "game/course/Board.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Tags.h"

namespace game {

void Board::onContactBegin(const engine::Contact& c) {
    if (engine::GameObject* other = c.touchedBody(); other && other->compareTag(tags::kWater))
        mCanFlip = false;
}

void Board::onTriggerEnter(const engine::Contact&) { log().info("OnTriggerEnter"); }
void Board::onTriggerExit(const engine::Contact&) { mCanFlip = true; }

void Board::registerType(engine::TypeRegistry& types) { types.component<Board>(kTypeName); }

}  // namespace game
