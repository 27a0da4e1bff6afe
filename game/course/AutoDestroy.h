// Removes its object one second after it is first active and enabled.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class AutoDestroy : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "AutoDestroy";
    void onFirstActive() override;
    void destroySelf();
    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
