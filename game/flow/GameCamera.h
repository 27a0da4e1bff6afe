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
    // No-ops on purpose: the camera holds the scene's offset exactly, with no zoom and no
    // easing, so the surfer keeps its spot on screen, in the air too. Scenes and buttons may
    // still name them (resetDistance is a registered operation), so they stay and do nothing.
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
    // Easing and sideways-follow state for the no-ops above; the exact follow reads none of it.
    engine::Vec3 currentVelocity{0.0f};
    float originX = 0.0f;
    bool mIsSmooth = true;
};

}  // namespace game
