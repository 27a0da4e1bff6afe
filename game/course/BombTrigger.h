// A bomb that breaks apart when a racer runs into it and is gone two seconds later.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class BombTrigger : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "BombTrigger";

    void onTriggerEnter(const engine::Contact& c) override;
    // Releases the leaf pieces below `node`; inner nodes keep what the scene set.
    void setChildrenNoKinematic(engine::GameObject& node);
    void destroySelf();

    static void registerType(engine::TypeRegistry& types);

private:
    int release(engine::GameObject& node);  // the pieces it let go
    bool mBurst = false;  // some piece has been let go; counted once for the race's report
};

}  // namespace game
