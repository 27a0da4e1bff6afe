// The one sound player of the main scene: one effect at a time, the newest wins.
#pragma once

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "game/core/GameConfig.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class AudioManager : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "AudioManager";
    static engine::Ref<AudioManager> Instance;

    // Stops what is playing and plays `clip` from its start.
    void playEffect(const std::shared_ptr<engine::SoundClip>& clip);

    // A clip of the configuration, named by its field (&GameConfig::Gold).
    using ConfigClip = std::shared_ptr<engine::SoundClip> GameConfig::*;
    // Fetches the configuration and plays its `clip` through the sound player; nothing when
    // either is missing.
    static void playConfigured(engine::Engine& engine, ConfigClip clip);
    // Fetches the configuration and plays its `clip` once at world position `at`; nothing
    // without a configuration.
    static void playConfiguredAt(engine::Engine& engine, ConfigClip clip, const engine::Vec3& at);

    void onCreate() override;
    void onFirstActive() override;

    static void registerType(engine::TypeRegistry& types);

private:
    engine::Ref<engine::AudioSource> mAudioEngine;
};

// Haptics. Only Vibrate reaches the device; the graded pulses do nothing on phones we ship to.
class Vibrator {
public:
    static void VibratorLight() {}
    static void VibratorMedium() {}
    static void VibratorHeavy() {}
    static void ImpactLight() {}
    static void Vibrate(engine::Engine& engine);
};

}  // namespace game
