// A readable listing of a scene's objects, components and field values, for content authors.
#pragma once

#include <string>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;

// Every root of the scene with its children, components and registered field values, e.g.
//   scene "main"
//   - Canvas  tag=Untagged layer=5 position=[0, 0, 0] rotation=[0, 0, 0] scale=[1, 1, 1]
//       RectTransform
//         anchorMin = [0, 0]
//     - Hud  (inactive)
std::string dumpScene(Engine& engine, SceneId scene);
// The same for one object and everything below it.
std::string dumpObject(Engine& engine, GameObject& object, int depth = 0);

}  // namespace engine
