// Meshes built in code: the shapes scenes name as "builtin/cube", "builtin/plane" and so on.
#pragma once

#include <memory>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

// "builtin/cube"      1 x 1 x 1, centred
// "builtin/plane"     10 x 10 on x/z facing +y, centred, 10 x 10 cells (so shaders can bend it)
// "builtin/quad"      1 x 1 on x/y facing -z, centred
// "builtin/sphere"    diameter 1, centred
// "builtin/cylinder"  diameter 1, height 2 along y, centred
// "builtin/capsule"   diameter 1, height 2 along y (caps included), centred
// Every one has normals and uvs. nullptr for any other name.
std::shared_ptr<Mesh> makeBuiltinMesh(std::string_view name);

}  // namespace engine
