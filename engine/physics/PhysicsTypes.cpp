// Registers the body and collider types with their scene fields.
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

template <class C>
TypeBuilder<C> colliderFields(TypeBuilder<C> t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness)
        .field("center", &Collider::center);
    return t;
}

}  // namespace

void registerPhysicsTypes(TypeRegistry& types) {
    types.component<Rigidbody>(Rigidbody::kTypeName)
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ);
    colliderFields(types.component<BoxCollider>(BoxCollider::kTypeName))
        .field("size", &BoxCollider::size);
    colliderFields(types.component<SphereCollider>(SphereCollider::kTypeName))
        .field("radius", &SphereCollider::radius);
    colliderFields(types.component<CapsuleCollider>(CapsuleCollider::kTypeName))
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    colliderFields(types.component<MeshCollider>(MeshCollider::kTypeName))
        .field("mesh", &MeshCollider::mesh)
        .field("convex", &MeshCollider::convex);
}

}  // namespace engine
