// What a knock looks like: a splash where the player's surfer ran into a rock, a bomb's piece
// or a rival, with a short shake of the view; and a splash where it crash-landed. It only reads
// the surfer's counters and moves nothing of the race: the shake goes into the camera's draw
// offset, never into its transform. Each knock is heard too, and so is a crash landing's
// splash, each on a source of its own (beside whatever the sound player is playing); the sound
// switch and the pause reach them at the device like every other sound.
#pragma once

#include "engine/audio/Audio.h"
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
    engine::Ref<engine::ParticleEffect> Splash;    // a burst; its object is moved to each knock
    engine::Ref<engine::AudioSource> KnockSound;   // optional: played at each knock
    engine::Ref<engine::AudioSource> SplashSound;  // optional: played at each crash landing

    static constexpr float kShakeSeconds = 0.3f;
    static constexpr float kShakeUnits = 0.25f;  // the largest offset, at the knock
    // A surfer scraping along a rock starts contact after contact; closer than this to the last
    // knock heard, a knock still splashes and shakes but is not heard again.
    static constexpr double kKnockGapSeconds = 0.25;

    // Read by tests: splashes so far, and how much shake is left (0 when still).
    int splashes() const { return mSplashes; }
    int knocksHeard() const { return mKnocksHeard; }
    float shakeLeft() const { return mShakeLeft; }

    void onFrame() override;
    void onDisable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void splash(const engine::Vec3& at);

    RaceStats mSeen;
    int mRaceSeen = -1;
    int mSplashes = 0;
    int mKnocksHeard = 0;
    double mLastKnockHeard = -1.0e9;  // game seconds
    float mShakeLeft = 0.0f;          // seconds
    float mShakeAge = 0.0f;
};

}  // namespace game
