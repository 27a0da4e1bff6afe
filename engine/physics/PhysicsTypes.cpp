// Registers the body and collider types with their scene fields.
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"

namespace engine {

// Ties each scene field name to a data member, so loading writes straight into the component.
// Bodies list their fields directly, while the four collider types first go through a shared
// helper and then add their own shape fields.
void registerPhysicsTypes(TypeRegistry& types) {
    // No setter is needed here: a body's fields are compared with the last applied settings before
    // each step.
    types.component<Rigidbody>(Rigidbody::kTypeName)
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ);
    // Loaders write these before a collider registers, and registering reads it whole.
    auto colliderFields = [](auto t) {
        // These bypass the setters, so writing them does not mark a registered collider dirty.
        t.field("isTrigger", &Collider::mIsTrigger)
            .field("friction", &Collider::mFriction)
            .field("bounciness", &Collider::mBounciness)
            .field("center", &Collider::mCenter);
        // Handing the registration back lets the caller chain its shape's fields after these four.
        return t;
    };
    colliderFields(types.component<BoxCollider>(BoxCollider::kTypeName))
        .field("size", &BoxCollider::mSize);
    colliderFields(types.component<SphereCollider>(SphereCollider::kTypeName))
        .field("radius", &SphereCollider::mRadius);
    // Seven fields in all: four shared, three for the shape.
    colliderFields(types.component<CapsuleCollider>(CapsuleCollider::kTypeName))
        .field("radius", &CapsuleCollider::mRadius)
        .field("height", &CapsuleCollider::mHeight)
        .field("direction", &CapsuleCollider::mDirection);
    colliderFields(types.component<MeshCollider>(MeshCollider::kTypeName))
        .field("mesh", &MeshCollider::mMesh)
        .field("convex", &MeshCollider::mConvex);
}

}  // namespace engine
