// Closed-form ray tests against boxes, spheres and capsules, in double precision.
//
// Bullet's ray test walks towards convex shapes iteratively, with tolerances that grow with the
// shape: on a box hundreds of metres long it misses rays straight through the top face, or
// answers far from it. These tests solve the geometry directly instead.
//
// Every test works in the shape's own frame (centred on it, axes along it), on a unit direction.
// Shapes are closed: a ray that touches a face, an edge or a tangent point hits there. A ray
// that starts inside a shape (or on its surface, leaving) does not hit it.
#pragma once

#include <glm/vec3.hpp>

namespace engine::ray {

using DVec3 = glm::dvec3;

struct ShapeHit {
    double distance = 0.0;  // along the unit direction
    DVec3 normal{0.0};      // outward, unit length, in the shape's frame
};

// A box of half extents `half`.
bool box(const DVec3& origin, const DVec3& dir, const DVec3& half, double reach, ShapeHit& hit);
// A sphere of `radius` round the origin.
bool sphere(const DVec3& origin, const DVec3& dir, double radius, double reach, ShapeHit& hit);
// A capsule of `radius` round the segment from -halfHeight to +halfHeight along `axis` (0..2).
bool capsule(const DVec3& origin, const DVec3& dir, double radius, double halfHeight, int axis,
             double reach, ShapeHit& hit);

}  // namespace engine::ray
