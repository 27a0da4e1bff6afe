// Meshes built in code: the shapes scenes name as "builtin/cube", "builtin/plane" and so on.
#pragma once

#include <array>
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

// The round shapes (sphere, cylinder, capsule) also come with fewer facets, for drawing them
// where they are small on the screen: level 0 is the mesh above, each level after it coarser,
// the same shape within its facets (same size, uvs and winding). nullptr for a level a shape
// does not have (every level but 0 of the cube, plane and quad).
constexpr int kBuiltinDetailLevels = 3;
std::shared_ptr<Mesh> makeBuiltinMesh(std::string_view name, int level);
// The round shapes, which have coarser levels.
inline constexpr std::array<std::string_view, 3> kRoundBuiltins = {
    "builtin/sphere", "builtin/cylinder", "builtin/capsule"};
// Whether `name` is a round shape with coarser levels.
bool hasBuiltinDetail(std::string_view name);
// Facets around the axis of a round shape at `level` (0 past the last level).
int builtinSegments(int level);

}  // namespace engine
