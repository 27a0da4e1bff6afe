// Reading content-file values into registered fields, and writing them back out as text.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Where a value sits in a content file, for error messages:
//   FILE: object "A/B", component Text, field "fontSize"
struct FieldSite {
    std::string file;
    std::string objectPath;  // empty for records
    std::string component;   // empty for object fields and records
    std::string field;
    std::string describe() const;
};

// An object or component reference waiting for the whole tree to exist.
struct PendingRef {
    Reflected* owner = nullptr;
    const FieldInfo* field = nullptr;
    size_t index = 0;
    std::string path;           // from the scene root or the template root
    std::string componentType;  // component references: the named type, or "" for the first fit
    FieldSite site;
    std::string note;  // which template instance led here, if any
    int base = 0;      // which scene or template the path starts from
};

// Gives an asset by type and name, or nullptr with `error` set.
using AssetSource = std::function<std::shared_ptr<Asset>(
    std::string_view type, std::string_view name, std::string& error)>;

// "a string", "an array", "null" ...: what a JSON value is, for messages.
std::string jsonKind(const nlohmann::json& v);

// Reads `value` into field `f` of `target`. Plain values and assets are set at once; object and
// component references go to `refs` (a null `refs` refuses them: records hold no scene objects).
// On failure returns false with `error` saying what is wrong with the value (no site prefix).
bool readField(Reflected& target, const FieldInfo& f, const nlohmann::json& value,
               const AssetSource& assets, std::vector<PendingRef>* refs, const PendingRef& proto,
               std::string& error);

// Reads a fixed-size vector of numbers ([x, y, z]) into `out`.
bool readFloats(const nlohmann::json& value, float* out, int count, std::string& error);

// The field's current value as text, for scene dumps ("[1, 2, 3]", "\"text\"", "Canvas/Hud").
std::string fieldText(Reflected& target, const FieldInfo& f);

// A path of names from the root of `o` ("Canvas/Hud/LowLevel").
std::string hierarchyPath(const GameObject& o);

}  // namespace engine
