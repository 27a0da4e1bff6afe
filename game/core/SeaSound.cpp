// The surf loop, started once the sound device is there.
#include "game/core/SeaSound.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace game {

void SeaSound::onFirstActive() {
    if (auto* source = gameObject().getComponent<engine::AudioSource>())
        if (!source->isPlaying()) source->play();
}

void SeaSound::registerType(engine::TypeRegistry& types) { types.component<SeaSound>(kTypeName); }

}  // namespace game
