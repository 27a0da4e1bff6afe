// The physics module: one Bullet step per fixed step, and ray casts by layer.
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Passes gravity, stepping and object counts on to the PhysicsImpl it owns, and works out ray
// casts here. A ray cast checks its input, syncs the implementation for a query, runs Bullet's ray
// test with a callback that filters hits by collider layer, and turns the nearest accepted hit
// into a RaycastHit. The sync must come before the ray test, or placements changed since the last
// step would be missed.
constexpr float kLongestRay = 1.0e6f;

// The nearest hit whose collider lies on one of the mask's layers; a body's compound is
// tested child by child, since its colliders may sit on objects of different layers.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
    LayerRayCallback(const btVector3& from, const btVector3& to, std::uint32_t mask)
        : ClosestRayResultCallback(from, to), layers(mask) {
        // All group bits are set so that no object with a non-zero mask of its own turns the ray
        // away. The mask lets Bullet skip whole objects whose group shares no bit with it.
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = static_cast<int>(mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Returning the current closest fraction leaves the search range as it was, so a rejected
        // collider does not hide an accepted one behind it.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // For a compound, Bullet puts the child's index in m_triangleIndex; -1 stands for a hit
        // without shape info.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = PhysicsImpl::colliderOf(r.m_collisionObject, index);
        if (!c || !((layers >> (static_cast<unsigned>(c->layer) & 31u)) & 1u))
            return m_closestHitFraction;
        hit = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    std::uint32_t layers = 0;
    ColliderState* hit = nullptr;
};

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : mImpl(std::make_unique<PhysicsImpl>(engine)) {}

// Defaulted here because unique_ptr needs the complete PhysicsImpl to delete it, and the header
// only declares it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(const Vec3& g) { mImpl->setGravity(g); }

Vec3 PhysicsWorld::gravity() const { return mImpl->gravity; }

void PhysicsWorld::onSimulate(Engine&, float dt) { mImpl->simulate(dt); }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, std::uint32_t layerMask) const {
    hit = RaycastHit{};
    const float len = glm::length(direction);
    // The negated comparisons also reject NaN, which a plain "<=" would let through.
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !finite(origin) || !finite(direction))
        return false;
    // An infinite maxDistance is allowed; the cap keeps the ray's end point finite.
    const float reach = std::min(maxDistance, kLongestRay);
    mImpl->sync(PhysicsImpl::SyncFor::Query);
    const Vec3 dir = direction / len;
    const btVector3 from = bt::toBt(origin);
    const btVector3 to = bt::toBt(origin + dir * reach);
    LayerRayCallback cb(from, to, layerMask);
    mImpl->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return false;
    Collider* c = cb.hit->owner;
    hit.collider = c;
    hit.object = &c->gameObject();
    hit.bodyObject = cb.hit->body ? &cb.hit->body->owner->gameObject() : hit.object;
    hit.point = bt::toVec(cb.m_hitPointWorld);
    const Vec3 n = bt::toVec(cb.m_hitNormalWorld);
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : n;
    // The fraction runs from 0 to 1 along the ray: 0.2 of a reach of 50 is a distance of 10.
    hit.distance = cb.m_closestHitFraction * reach;
    return true;
}

int PhysicsWorld::collisionObjectCount() const { return mImpl->world.getNumCollisionObjects(); }

}  // namespace engine
