// Triangle mesh data shared by renderers and mesh colliders.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

// Triangles are ordered so that cross(b - a, c - a) points out of their visible side. Seen from
// that side they run clockwise on screen; mirroring z into a right-handed frame keeps that, so
// a renderer that culls takes clockwise as the front.
class Mesh : public Asset {
public:
    static constexpr const char* kAssetType = "Mesh";
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;       // optional; flat shading derives them when empty
    std::vector<Vec2> uvs;           // optional; (0,0) is the texture's top left (first row)
    std::vector<Vec4> colors;        // optional per-vertex colour
    std::vector<std::uint32_t> indices;  // triangles
    // Axis-aligned bounds of `positions` in the mesh's own space.
    Bounds bounds() const;
};

}  // namespace engine
