// Engine set-up shared by the window, the headless runner and the tests.
#include "game/StartGame.h"

#include <cstdlib>

#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/PlatformServices.h"
#include "game/GameTypes.h"
#include "game/core/StoredKeys.h"

namespace game {

// Picks the assets folder and builds an engine in a fixed order: modules, platform services, game
// types, stored level, then the main scene. A SWELL_ASSETS that is set but empty counts as unset.
std::filesystem::path defaultAssetsRoot() {
    if (const char* env = std::getenv("SWELL_ASSETS"); env && *env) return env;
    return SWELL_SOURCE_ASSETS;
}

std::unique_ptr<engine::Engine> startGame(engine::EngineOptions options,
                                          const std::filesystem::path& assetsRoot,
                                          std::optional<int> storedLevel) {
    auto e = std::make_unique<engine::Engine>(std::move(options));
    engine::installEngine(*e, assetsRoot);
    engine::installPlatformServices(*e);
    game::registerGameTypes(e->types());
    // Written before the scene loads, so objects created by the load can already read it. A level
    // of 0 is written too; only nullopt leaves the stored value alone.
    if (storedLevel) e->settings().setInt(game::stored::kLevel, *storedLevel);
    if (!engine::sceneManager(*e).loadScene("main")) {
        e->log().error("the main scene could not be loaded from " + assetsRoot.string());
        return nullptr;
    }
    return e;
}

}  // namespace game
