// Bringing up the analytics back-ends.
#include "game/analytics/Analysis.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/PlatformServices.h"
#include "game/analytics/FBWrapper.h"

namespace game {

// Starts analytics from the behaviour's life cycle: onCreate publishes Instance and keeps the
// object across scene loads, and onFirstActive runs Init.
engine::Ref<Analysis> Analysis::Instance;

void Analysis::onCreate() {
    Instance = ref<Analysis>();
    engine::sceneManager(engine()).dontDestroyOnLoad(gameObject());
}

void Analysis::onFirstActive() { Init(); }

void Analysis::Init() {
    list.push_back(std::make_shared<FBWrapper>(engine()));
    engine::PlatformServices* services = engine::platformServices(engine());
    // This client never joins the list; without it only the login event is skipped.
    if (auto second = services ? services->eventLog() : nullptr) {
        second->logEvent(second->loginEventName());
        log().info("second analytics client added");
    }
    // Walks the whole list, so a second Init starts the first back-end again as well as the new
    // one.
    for (const auto& backend : list) backend->Init();
}

void Analysis::registerType(engine::TypeRegistry& types) { types.component<Analysis>(kTypeName); }

}  // namespace game
