// The sea heard under the start screen and the race: a looping source of its own.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// Starts the sound source on its object at the first frame rather than at load: a window run
// opens its sound device while the scene loads, and a source started before that is never
// heard. The source loops for as long as the game runs; the sound switch and the pause
// silence it with everything else.
class SeaSound : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "SeaSound";

    void onFirstActive() override;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
