// Collision shapes on objects. A collider belongs to the nearest Rigidbody at or above its object,
// or is static when there is none.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Rigidbody;
struct ColliderState;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;
    bool isTrigger = false;
    // Two touching colliders' values are multiplied. On a body with several colliders, the
    // first solid collider's values stand for the whole body.
    float friction = 0.5f;
    float bounciness = 0.0f;
    Vec3 center{0.0f};  // local offset of the shape

    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    ColliderState* state() const { return mState.get(); }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    std::unique_ptr<ColliderState> mState;
};

class BoxCollider : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    Vec3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = x, 1 = y, 2 = z
};

class MeshCollider : public Collider {
public:
    static constexpr const char* kTypeName = "MeshCollider";
    std::shared_ptr<Mesh> mesh;
    bool convex = false;  // a non-convex mesh collides as its convex hull when on a body
};

}  // namespace engine
