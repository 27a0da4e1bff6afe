// The one sound player of the main scene: one effect at a time, the newest wins.
#pragma once

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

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
