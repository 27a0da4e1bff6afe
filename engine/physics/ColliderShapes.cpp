// Building Bullet shapes from box, sphere, capsule and mesh colliders.
#include "engine/physics/ColliderShapes.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Bullet keeps a margin inside boxes and around hulls; thin shapes need a thinner one.
constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.01f;
// Floor for half extents and radii, so a zero size or scale still gives a shape with some volume.
constexpr float kMinExtent = 1e-4f;

float maxOf(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

std::unique_ptr<btCollisionShape> boxShape(const Vec3& size, const Vec3& scale) {
    Vec3 half = glm::abs(size * scale) * 0.5f;
    half = glm::max(half, Vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(bt::toBt(half));
    const float thinnest = std::min(half.x, std::min(half.y, half.z));
    // The margin has to stay smaller than the box it is taken from. A thinnest half extent of 0.05
    // is below 0.08, so the margin becomes 0.025.
    if (thinnest < 2.0f * kDefaultMargin) box->setMargin(thinnest * 0.5f);
    return box;
}

// The radius follows the larger scale across the axis, the height the scale along it. Radius 0.5,
// height 2, dir 1 and scale (1, 2, 3) give r = 1.5 and a straight part of 4 - 3 = 1. A height
// below the diameter gives 0, which is a sphere.
std::unique_ptr<btCollisionShape> capsuleShape(float radius, float height, int dir,
                                               const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    // dir indexes the scale below, so a value outside 0 to 2 is pulled to the nearest axis.
    dir = std::clamp(dir, 0, 2);
    const float across = dir == 0   ? std::max(s.y, s.z)
                         : dir == 1 ? std::max(s.x, s.z)
                                    : std::max(s.x, s.y);
    const float r = std::max(kMinExtent, std::abs(radius) * across);
    // The height is the whole capsule; Bullet wants the distance between the sphere centres.
    const float straight = std::max(0.0f, std::abs(height) * s[dir] - 2.0f * r);
    if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
    if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
    return std::make_unique<btCapsuleShape>(r, straight);
}

}  // namespace

std::string objectPath(const GameObject& o) {
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Callers compare the result with c.params to decide on a rebuild, so whatever affects the built
// shape has to be recorded here. The casts rely on c.kind matching the owner's type, as the
// ColliderState constructor sets it.
ShapeParams describeShape(const ColliderState& c, const Vec3& scale) {
    ShapeParams p;
    p.kind = c.kind;
    p.scale = scale;
    switch (c.kind) {
        case ShapeKind::Box: p.dims = static_cast<const BoxCollider*>(c.owner)->size(); break;
        case ShapeKind::Sphere:
            p.dims = Vec3(static_cast<const SphereCollider*>(c.owner)->radius(), 0.0f, 0.0f);
            break;
        case ShapeKind::Capsule: {
            const auto* cap = static_cast<const CapsuleCollider*>(c.owner);
            p.dims = Vec3(cap->radius(), cap->height(), static_cast<float>(cap->direction()));
            break;
        }
        case ShapeKind::Mesh: {
            const auto* mc = static_cast<const MeshCollider*>(c.owner);
            p.mesh = mc->mesh().get();
            // Kept next to the pointer, which alone would not show that the mesh changed size.
            p.meshVertices = mc->mesh() ? mc->mesh()->positions.size() : 0;
            p.convex = mc->convex();
            break;
        }
    }
    return p;
}

// The old shape is freed here, so callers first take whatever uses it out of the world. `built` is
// set even when no shape results, which stops a failing collider from being retried until its
// params change.
void buildShape(ColliderState& c, const ShapeParams& params, bool onBody, std::string& problem) {
    // The mesh shape points into the triangles, so it goes before them.
    c.shape.reset();
    c.triangles.reset();
    c.params = params;
    c.built = true;
    switch (params.kind) {
        case ShapeKind::Box: c.shape = boxShape(params.dims, params.scale); return;
        case ShapeKind::Sphere:
            c.shape = std::make_unique<btSphereShape>(
                std::max(kMinExtent, std::abs(params.dims.x) * maxOf(glm::abs(params.scale))));
            return;
        case ShapeKind::Capsule:
            c.shape = capsuleShape(params.dims.x, params.dims.y,
                                   static_cast<int>(std::lround(params.dims.z)), params.scale);
            return;
        case ShapeKind::Mesh: break;
    }
    const Mesh* mesh = params.mesh;
    if (!mesh || mesh->positions.empty()) {
        problem = "has no mesh (or an empty one): it does not collide";
        return;
    }
    if (params.convex || onBody) {
        auto hull = std::make_unique<btConvexHullShape>();
        // The false skips a bounds update per point; recalcLocalAabb() does it once after the
        // loop.
        for (const Vec3& v : mesh->positions) hull->addPoint(bt::toBt(v * params.scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(kHullMargin);
        c.shape = std::move(hull);
        if (!params.convex) problem = "is not convex but sits on a body: its convex hull is used";
        return;
    }
    const auto& idx = mesh->indices;
    if (idx.size() < 3) {
        problem = "has a mesh without triangles: it does not collide";
        return;
    }
    auto tris = std::make_unique<btTriangleMesh>(true, false);
    const size_t n = mesh->positions.size();
    // Leftover indices are ignored: 7 indices make two triangles.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // Checked before the positions are read. One bad index refuses the whole mesh, and c.shape
        // stays null.
        if (idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n) {
            problem = "has a mesh whose triangle " + std::to_string(i / 3) +
                      " points past its vertices: it does not collide";
            return;
        }
        tris->addTriangle(bt::toBt(mesh->positions[idx[i]] * params.scale),
                          bt::toBt(mesh->positions[idx[i + 1]] * params.scale),
                          bt::toBt(mesh->positions[idx[i + 2]] * params.scale), false);
    }
    // The shape keeps a plain pointer to the triangles, so c.triangles must own them for as long
    // as the shape lives.
    c.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true, true);
    c.triangles = std::move(tris);
}

}  // namespace engine
