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
// A run of whole triangles in `indices`, drawn with one material slot.
struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class Mesh : public Asset {
public:
    static constexpr const char* kAssetType = "Mesh";
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;           // optional; flat shading derives them when empty
    std::vector<Vec2> uvs;               // optional; (0,0) is the texture's top left (first row)
    std::vector<Vec4> colors;            // optional per-vertex colour
    std::vector<std::uint32_t> indices;  // triangles
    // Part i is drawn with material slot i; none means the whole mesh is part 0.
    std::vector<SubMesh> subMeshes;
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int i) const {
        if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
        return subMeshes.at(static_cast<size_t>(i));
    }
    // Axis-aligned bounds of `positions` in the mesh's own space.
    Bounds bounds() const;
};

}  // namespace engine
