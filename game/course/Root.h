// A content tool: each press of R tilts the object 10 degrees about its own x axis.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Root : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Root";

    void onFrame() override;
    void onContactBegin(const engine::Contact& c) override;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
