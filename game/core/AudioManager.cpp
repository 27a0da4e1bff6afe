// Sound player and haptics.
#include "game/core/AudioManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/EngineSetup.h"

namespace game {

// Plays configured sounds by two routes: through one shared audio source, where a new effect cuts
// off the last, or at a world position through the engine's audio, which needs no Instance.
engine::Ref<AudioManager> AudioManager::Instance;

void AudioManager::onCreate() { Instance = ref<AudioManager>(); }

// Until this has run, or when the object has no AudioSource, mAudioEngine stays empty and
// playEffect returns silently.
void AudioManager::onFirstActive() {
    if (auto* source = gameObject().getComponent<engine::AudioSource>())
        mAudioEngine = source->ref<engine::AudioSource>();
}

void AudioManager::playEffect(const std::shared_ptr<engine::SoundClip>& clip) {
    engine::AudioSource* source = mAudioEngine.get();
    if (!source) return;
    if (source->isPlaying()) source->stop();
    source->clip = clip;
    source->play();
}

void AudioManager::playConfigured(engine::Engine& engine, ConfigClip clip) {
    // The member pointer picks the clip from the loaded record, so &GameConfig::Gold plays its
    // Gold field.
    if (auto cfg = MyGame::Config(engine); cfg && Instance) Instance->playEffect((*cfg).*clip);
}

void AudioManager::playConfiguredAt(engine::Engine& engine, ConfigClip clip,
                                    const engine::Vec3& at) {
    if (auto cfg = MyGame::Config(engine)) engine::audio(engine).playClipAtPoint((*cfg).*clip, at);
}

void AudioManager::registerType(engine::TypeRegistry& types) {
    types.component<AudioManager>(kTypeName);
}

void Vibrator::Vibrate(engine::Engine& engine) { engine::audio(engine).vibrate(); }

}  // namespace game
