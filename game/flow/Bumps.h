// What a knock looks like: a splash where the player's surfer ran into a rock, a bomb's piece
// or a rival, with a short shake of the view; and a splash where it crash-landed. It only reads
// the surfer's counters and moves nothing of the race: the shake goes into the camera's draw
// offset, never into its transform.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/render/Renderers.h"
#include "game/surfer/Hero.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Bumps : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Bumps";

    // Set in the scene
    engine::Ref<Hero> Player;
    engine::Ref<engine::Camera> View;
    engine::Ref<engine::ParticleEffect> Splash;  // a burst; its object is moved to each knock

    static constexpr float kShakeSeconds = 0.3f;
    static constexpr float kShakeUnits = 0.25f;  // the largest offset, at the knock

    // Read by tests: splashes so far, and how much shake is left (0 when still).
    int splashes() const { return mSplashes; }
    float shakeLeft() const { return mShakeLeft; }

    void onFrame() override;
    void onDisable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void splash(const engine::Vec3& at);

    RaceStats mSeen;
    int mRaceSeen = -1;
    int mSplashes = 0;
    float mShakeLeft = 0.0f;  // seconds
    float mShakeAge = 0.0f;
};

}  // namespace game
