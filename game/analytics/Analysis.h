// Registry of the analytics back-ends: starts the social one and logs the login event.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/analytics/IAnalysis.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Analysis : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Analysis";
    static engine::Ref<Analysis> Instance;

    // Registers a social back-end, logs the login event with the second analytics client and
    // starts every registered back-end in order. Each run adds one more back-end.
    void Init();
    size_t backendCount() const { return list.size(); }

    void onCreate() override;
    void onFirstActive() override;

    static void registerType(engine::TypeRegistry& types);

private:
    std::vector<std::shared_ptr<IAnalysis>> list;
};

}  // namespace game
