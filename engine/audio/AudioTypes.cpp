// Registration of the sound source's serialisable fields.
#include "engine/audio/AudioTypes.h"

#include "engine/audio/Audio.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Ties five public members of the sound source to text keys under its type name; playback state
// such as the start time and play count stays unregistered.
void registerAudioTypes(TypeRegistry& types) {
    types.component<AudioSource>(AudioSource::kTypeName)
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .field("spatial", &AudioSource::spatial);
}

}  // namespace engine
