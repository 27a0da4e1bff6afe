// Hides the guide at creation once the player has dismissed it (the play controller stores "NEW").
#include "game/flow/GuidePanel.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/StoredKeys.h"

namespace game {

void GuidePanel::onCreate() {
    if (engine().settings().getInt(stored::kNew, 1) == 0) gameObject().setActive(false);
}

void GuidePanel::registerType(engine::TypeRegistry& types) {
    types.component<GuidePanel>(kTypeName);
}

}  // namespace game
