// The follow camera: keeps the offset from its target that the scene gave it, exactly.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class GameCamera : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "GameCamera";
    engine::ObjectRef FollowObj;

    // Puts the camera at the follow position at once.
    void Reset();
    void ScaleDistance(float) {}
    void SetSmooth(bool) {}
    void resetDistance() {}

    void onFirstActive() override;
    void onAfterFrame() override;

    const engine::Vec3& offset() const { return mOffset; }
    static void registerType(engine::TypeRegistry& types);

private:
    void follow();

    engine::Vec3 mOffset{0.0f};
    engine::Vec3 mOffsetAdd{0.0f};
    engine::Vec3 currentVelocity{0.0f};
    float originX = 0.0f;
    bool mIsSmooth = true;
};

}  // namespace game
