// Builds object trees from scene and template files: everything unborn first, references
// resolved, and only a complete, valid tree brought to life.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;
class Prefab;

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : mEngine(engine) {}

    // Reads a scene file and brings its root objects to life in `scene`. On bad content nothing
    // is left behind, no creation step has run and `error` holds the one message (the caller
    // decides whether to log it).
    bool loadFile(const std::filesystem::path& file, SceneId scene, std::string& error);
    // The same from a parsed document; `file` only names it in messages.
    bool loadDocument(const nlohmann::json& doc, const std::string& file, SceneId scene,
                      std::string& error);
    // Creates a template's tree, live, as a root of `scene` or as a child of `parent`.
    GameObject* instantiate(const Prefab& prefab, GameObject* parent, SceneId scene,
                            std::string& error);

    // The root objects made by the last successful load, in file order.
    const std::vector<GameObject*>& roots() const { return mRoots; }

private:
    Engine& mEngine;
    std::vector<GameObject*> mRoots;
};

// Reads and parses a JSON file; false with `error` ("FILE: malformed JSON at line 3, column 7:
// ...", "FILE: cannot be read") on failure.
bool readJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

}  // namespace engine
