// Bullet shapes for the collider types, with the object's scale baked in.
#pragma once

#include <string>

#include "engine/physics/PhysicsImpl.h"

namespace engine {

// What `c`'s shape would be built from now, at `scale`.
ShapeParams describeShape(const ColliderState& c, const Vec3& scale);
// Builds `c.shape` from `params`; a mesh on a body always becomes its convex hull. Leaves no
// shape and says why in `problem` when there is nothing to collide with.
void buildShape(ColliderState& c, const ShapeParams& params, bool onBody, std::string& problem);
// "Level/Door": the object's path of names, for messages.
std::string objectPath(const GameObject& o);

}  // namespace engine
