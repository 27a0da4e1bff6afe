// Registration of every game behaviour and record with the engine's type registry.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void registerGameTypes(engine::TypeRegistry& types);

}  // namespace game
