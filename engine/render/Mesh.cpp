// Bounds of mesh data.
#include "engine/render/Mesh.h"

namespace engine {

// Finds the centre and half size of the axis-aligned box around a mesh's positions; without
// positions both are zero.
Bounds Mesh::bounds() const {
    if (positions.empty()) return {};
    Vec3 lo = positions.front();
    Vec3 hi = positions.front();
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace engine
