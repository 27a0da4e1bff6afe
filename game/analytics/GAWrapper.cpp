// Starting the game-analytics client and reading the remote value "LevelTest".
#include "game/analytics/GAWrapper.h"

#include <cctype>
#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogText.h"
#include "engine/core/NumberText.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/PlatformServices.h"

namespace game {

// Starts the game-analytics client when the object is created and turns the remote value
// "LevelTest" into StageGenRule. onCommandCenterUpdate does the reading, both as the subscribed
// callback and when called directly from onCreate. It is static and finds its object through
// Instance, so it does nothing once that reference is empty.
engine::Ref<GAWrapper> GAWrapper::Instance;
std::int32_t GAWrapper::StageGenRule = 0;

std::string reportText(std::int32_t value) { return std::to_string(value); }

std::string reportText(float value) {
    // to_chars never looks at the locale, so a device set to a comma still writes "0.5".
    return engine::generalText(value, 7);
}

namespace {

// A decimal signed 32-bit integer, with surrounding blanks and a leading sign allowed.
bool parseInt32(const std::string& text, std::int32_t& out) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // One sign at most: "+-5" and "++5" are not numbers.
    const bool plus = begin < end && text[begin] == '+';
    if (plus) ++begin;
    if (begin == end || text[begin] == '+' || (plus && text[begin] == '-')) return false;
    std::int32_t v = 0;
    const auto r = std::from_chars(text.data() + begin, text.data() + end, v);
    if (r.ec != std::errc() || r.ptr != text.data() + end) return false;
    out = v;
    return true;
}

}  // namespace

std::shared_ptr<engine::GameAnalyticsClient> GAWrapper::client() const {
    engine::PlatformServices* services = engine::platformServices(engine());
    return services ? services->gameAnalytics() : nullptr;
}

void GAWrapper::onCreate() {
    // Must come before the onCommandCenterUpdate() call below, which returns at once while
    // Instance is empty.
    Instance = ref<GAWrapper>();
    engine::sceneManager(engine()).dontDestroyOnLoad(gameObject());
    auto ga = client();
    if (!ga) return;  // a run without clients (a scene dump) reports nothing
    ga->initialize();
    mSubscription = ga->onRemoteConfigsUpdated(&GAWrapper::onCommandCenterUpdate);
    // Picks up values that are ready by now, without waiting for an update to be announced.
    onCommandCenterUpdate();
}

void GAWrapper::onDestroy() {
    // Zero stands for no subscription, as in a run where onCreate found no client.
    if (auto ga = client(); ga && mSubscription) ga->unsubscribe(mSubscription);
    mSubscription = 0;
}

void GAWrapper::onCommandCenterUpdate() {
    GAWrapper* self = Instance.get();
    if (!self) return;
    auto ga = self->client();
    if (!ga) return;
    engine::Log& log = self->log();
    log.info("onCommandCenterUpdate");
    if (!ga->isRemoteConfigsReady()) {
        log.info("IsCommandCenterReady false");
        return;
    }
    const std::string value = ga->getRemoteConfigsValueAsString("LevelTest", "0");
    // The value comes from outside: escaped and cut, so it can neither forge a line nor flood.
    log.info("----->onCommandCenterUpdate" + engine::logText(value));
    if (!parseInt32(value, StageGenRule)) StageGenRule = 0;
    log.info("StageGenRule: " + std::to_string(StageGenRule));
}

void GAWrapper::registerType(engine::TypeRegistry& types) { types.component<GAWrapper>(kTypeName); }

}  // namespace game
