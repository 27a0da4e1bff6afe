// The speed-up streaks: keep the offset from what they follow that the scene gave them.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class SpeedUpEffect : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "SpeedUpEffect";

    // Set in the scene
    engine::ObjectRef FollowObj;

    void onFirstActive() override;
    void onFrame() override;

    static void registerType(engine::TypeRegistry& types);

private:
    engine::Vec3 mOffset{0.0f};
};

}  // namespace game
