// Which meshes may skip their back faces: closed, consistently wound ones only.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gl/GpuCache.h"
#include "engine/render/Primitives.h"

namespace engine::gl {
namespace {

Mesh builtin(const char* name) { return *makeBuiltinMesh(name); }

// Swapping two corners turns a triangle's winding round: 0, 1, 2 becomes 0, 2, 1. The mesh is
// taken by value, so the caller's stays as it was.
Mesh reversed(Mesh m) {
    // Written as t + 2 < size because size() - 2 would wrap round on an empty mesh.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        std::swap(m.indices[t + 1], m.indices[t + 2]);
    return m;
}

// Needs at least three indices. The vertices stay; the three edges of the removed triangle are
// left with a triangle on one side only, which opens the surface.
Mesh withoutFirstTriangle(Mesh m) {
    m.indices.erase(m.indices.begin(), m.indices.begin() + 3);
    return m;
}

// The surface stays closed, but the turned triangle now runs along its edges in the same direction
// as its neighbours, so the winding is no longer consistent.
Mesh withFirstTriangleFlipped(Mesh m) {
    std::swap(m.indices[1], m.indices[2]);
    return m;
}

TEST(HiddenFaces, OnlyClosedConsistentMeshesHideFaces) {
    struct Case {
        const char* what;
        Mesh mesh;
        HiddenFaces expected;
    };
    const Case cases[] = {
        {"cube", builtin("builtin/cube"), HiddenFaces::Inward},
        {"sphere (seams and poles)", builtin("builtin/sphere"), HiddenFaces::Inward},
        {"capsule", builtin("builtin/capsule"), HiddenFaces::Inward},
        {"cylinder", builtin("builtin/cylinder"), HiddenFaces::Inward},
        {"plane", builtin("builtin/plane"), HiddenFaces::None},
        {"quad", builtin("builtin/quad"), HiddenFaces::None},
        {"inside-out cube", reversed(builtin("builtin/cube")), HiddenFaces::Outward},
        {"cube with a hole", withoutFirstTriangle(builtin("builtin/cube")), HiddenFaces::None},
        {"cube with one face turned", withFirstTriangleFlipped(builtin("builtin/cube")),
         HiddenFaces::None},
        {"nothing", Mesh{}, HiddenFaces::None},
    };
    for (const Case& c : cases) EXPECT_EQ(hiddenFacesOf(c.mesh), c.expected) << c.what;
}

// The round shapes' coarser levels are as closed as their finest: drawn, they skip back faces.
TEST(HiddenFaces, EveryLevelOfTheRoundShapesHidesItsInside) {
    // Each level is checked by itself, from 0 up to kBuiltinDetailLevels - 1.
    for (const char* name : {"builtin/sphere", "builtin/cylinder", "builtin/capsule"})
        for (int level = 0; level < kBuiltinDetailLevels; ++level)
            EXPECT_EQ(hiddenFacesOf(*makeBuiltinMesh(name, level)), HiddenFaces::Inward)
                << name << " level " << level;
}

}  // namespace
}  // namespace engine::gl
