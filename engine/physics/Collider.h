// Collision shapes on objects. A collider belongs to the nearest Rigidbody at or above its object,
// or is static when there is none.
//
// Fields are behind setters so that the physics world only looks at a collider after a change
// (of a field, or of its object's placement or layer), never every step.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Rigidbody;
class TypeRegistry;
struct ColliderState;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return mIsTrigger; }
    void setTrigger(bool trigger) { set(mIsTrigger, trigger); }
    // Two touching colliders' values are multiplied. On a body with several colliders, the
    // first solid collider's values stand for the whole body.
    float friction() const { return mFriction; }
    void setFriction(float friction) { set(mFriction, friction); }
    float bounciness() const { return mBounciness; }
    void setBounciness(float bounciness) { set(mBounciness, bounciness); }
    // Local offset of the shape.
    const Vec3& center() const { return mCenter; }
    void setCenter(const Vec3& center) { set(mCenter, center); }

    // The body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    ColliderState* state() const { return mState.get(); }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onObjectChanged(const GameObject& changed, ObjectChange what) override;

    template <class T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        changed();
    }
    // Asks the world to read this collider again before its next step or ray cast.
    void changed();

private:
    friend class PhysicsWorld;
    friend void registerPhysicsTypes(TypeRegistry& types);
    bool mIsTrigger = false;
    float mFriction = 0.5f;
    float mBounciness = 0.0f;
    Vec3 mCenter{0.0f};
    std::unique_ptr<ColliderState> mState;
};

class BoxCollider : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    const Vec3& size() const { return mSize; }
    void setSize(const Vec3& size) { set(mSize, size); }

private:
    friend void registerPhysicsTypes(TypeRegistry& types);
    Vec3 mSize{1.0f};
};

class SphereCollider : public Collider {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    float radius() const { return mRadius; }
    void setRadius(float radius) { set(mRadius, radius); }

private:
    friend void registerPhysicsTypes(TypeRegistry& types);
    float mRadius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    float radius() const { return mRadius; }
    void setRadius(float radius) { set(mRadius, radius); }
    float height() const { return mHeight; }
    void setHeight(float height) { set(mHeight, height); }
    int direction() const { return mDirection; }  // 0 = x, 1 = y, 2 = z
    void setDirection(int direction) { set(mDirection, direction); }

private:
    friend void registerPhysicsTypes(TypeRegistry& types);
    float mRadius = 0.5f;
    float mHeight = 2.0f;
    int mDirection = 1;
};

class MeshCollider : public Collider {
public:
    static constexpr const char* kTypeName = "MeshCollider";
    // Read when set: a mesh edited in place is seen once it is set again.
    const std::shared_ptr<Mesh>& mesh() const { return mMesh; }
    void setMesh(std::shared_ptr<Mesh> mesh);
    // A non-convex mesh collides as its convex hull when on a body.
    bool convex() const { return mConvex; }
    void setConvex(bool convex) { set(mConvex, convex); }

private:
    friend void registerPhysicsTypes(TypeRegistry& types);
    std::shared_ptr<Mesh> mMesh;
    bool mConvex = false;
};

}  // namespace engine
