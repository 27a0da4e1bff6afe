// Creating live objects from templates.
#include "Prefab.h"

#include "SceneLoader.h"
#include "engine/core/Engine.h"

namespace engine {

// Runs a one-off SceneLoader over the template, placing the result in the parent's scene, or in
// the active scene without a parent, and logs the loader's error on failure.
GameObject* instantiate(Engine& engine, const Prefab& prefab, GameObject* parent) {
    SceneLoader loader(engine);
    std::string error;
    const SceneId scene = parent ? parent->scene() : engine.activeScene();
    GameObject* root = loader.instantiate(prefab, parent, scene, error);
    if (!root) engine.log().error(error);
    return root;
}

}  // namespace engine
