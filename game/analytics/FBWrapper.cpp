// Starting the social client.
#include "game/analytics/FBWrapper.h"

#include <exception>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/services/PlatformServices.h"

namespace game {

// Brings up the social client, or just reports an activation if it is already initialised. In the
// first case the work ends in FB_InitCallback, which the client calls and which activates the app
// or logs the failure.
void FBWrapper::Init() {
    try {
        engine::PlatformServices* services = engine::platformServices(mEngine);
        auto social = services ? services->social() : nullptr;
        // Goes straight to the catch below, so a run without a social client ends in a warning and
        // the caller can start its next back-end.
        if (!social) throw std::runtime_error("there is no social client in this run");
        if (social->isInitialized()) {
            social->activateApp();
            return;
        }
        // The client may call back after this back-end is gone: it then finds nobody.
        std::weak_ptr<FBWrapper> self = weak_from_this();
        social->init(
            [self] {
                // The locked pointer keeps the back-end alive until the callback returns.
                if (auto me = self.lock()) me->FB_InitCallback();
            },
            [self](bool shown) {
                if (auto me = self.lock()) me->FB_OnHideGame(shown);
            });
    } catch (const std::exception& e) {
        mEngine.log().warn(e.what());
    }
}

void FBWrapper::FB_InitCallback() {
    engine::PlatformServices* services = engine::platformServices(mEngine);
    auto social = services ? services->social() : nullptr;
    // Being called back does not prove success, so the client is looked up and asked again.
    if (social && social->isInitialized()) {
        social->activateApp();
        mEngine.log().info(
            "social client started: app activations show in the social network's analytics "
            "dashboard for app id " +
            social->appId());
    } else {
        mEngine.log().info("the social client failed to initialise");
    }
}

void FBWrapper::FB_OnHideGame(bool) {}

}  // namespace game
