// The social network back-end: starts the social client, or reports an app activation when it
// is already started.
#pragma once

#include <memory>

#include "game/analytics/IAnalysis.h"

namespace engine {
class Engine;
}

namespace game {

class FBWrapper : public IAnalysis, public std::enable_shared_from_this<FBWrapper> {
public:
    // The engine whose social client this back-end talks to; it outlives the back-end, which
    // belongs to a behaviour of that engine.
    explicit FBWrapper(engine::Engine& engine) : mEngine(engine) {}

    void Init() override;

private:
    void FB_InitCallback();
    void FB_OnHideGame(bool isGameShown);

    engine::Engine& mEngine;
};

}  // namespace game
