// `swell --dump-types`: the registered component and record types as JSON, so that content
// tools check files against the game itself rather than a copy of its fields.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class TypeRegistry;
}

namespace swell {

// {"components": {TYPE: {"behaviour": bool, "operations": [...], "fields": {NAME: FIELD}}},
//  "records": {TYPE: {"fields": {...}}}}, FIELD = {"kind": "float"|...|"component"|"asset",
//  "list": bool, "target": TYPE (references), "accepts": [component types] (component
//  references: every registered component type the field takes)}.
nlohmann::ordered_json dumpTypes(const engine::TypeRegistry& types);

}  // namespace swell
