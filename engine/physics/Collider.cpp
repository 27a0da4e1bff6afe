// Collider components: they register with the physics world while active.
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Ties a collider component to the physics world through its ColliderState. onEnable() hands the
// state over and onDisable(), onDestroy() and the destructor take it back. In between, field
// setters and object changes just mark the state, so the world reads it later. While no world
// holds the state these calls do nothing.
Collider::Collider() { mWatchesObject = true; }

Collider::~Collider() {
    if (mState && mState->world) mState->world->removeCollider(*mState);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!mState || !mState->world) return nullptr;
    // Bodies added or removed since the last sync are matched up first, so the answer is not a
    // stale one.
    mState->world->resolve();
    return mState->body ? mState->body->owner : nullptr;
}

void Collider::changed() {
    if (mState && mState->world) mState->world->markDirty(*mState);
}

void Collider::onObjectChanged(const GameObject& object, ObjectChange what) {
    if (mState && mState->world) mState->world->objectChanged(*mState, object, what);
}

void Collider::onCreate() {
    if (!mState) mState = std::make_unique<ColliderState>(*this);
}

void Collider::onEnable() {
    if (!mState) mState = std::make_unique<ColliderState>(*this);
    if (auto* w = engine().findModule<PhysicsWorld>()) w->impl().addCollider(*mState);
}

void Collider::onDisable() {
    if (mState && mState->world) mState->world->removeCollider(*mState);
}

void Collider::onDestroy() {
    if (mState && mState->world) mState->world->removeCollider(*mState);
}

void MeshCollider::setMesh(std::shared_ptr<Mesh> mesh) {
    mMesh = std::move(mesh);
    changed();
}

}  // namespace engine
