// An object template: a parsed scene-file object tree that can be created many times.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Asset.h"

namespace engine {

class Engine;
class GameObject;

class Prefab : public Asset {
public:
    static constexpr const char* kAssetType = "Prefab";
    std::string file;     // for error messages
    nlohmann::json root;  // one object, in the scene file format
};

// Creates the template's objects (live at once), as a root of the active scene or as a child of
// `parent` keeping the template's own local placement. Returns nullptr on bad content (logged).
GameObject* instantiate(Engine& engine, const Prefab& prefab, GameObject* parent = nullptr);

}  // namespace engine
