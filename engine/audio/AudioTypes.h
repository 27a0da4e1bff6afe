// Registration of the sound source's serialisable fields.
#pragma once

namespace engine {

class TypeRegistry;

// AudioSource. Sound clips are assets read by the resource loader.
void registerAudioTypes(TypeRegistry& types);

}  // namespace engine
