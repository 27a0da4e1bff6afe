// The physics module: one Bullet step per fixed step, and exact ray casts by layer.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/RayShapes.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kLongestRay = 1.0e6f;
// Broad-phase boxes are widened by this much for the ray, so a ray along a face is offered the
// collider even where float bounds would just miss it; the exact test decides.
constexpr float kCandidateSlack = 1.0e-3f;

using ray::DVec3;

DVec3 toD(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The nearest hit over the broad phase's candidates. A candidate passes Bullet's own filter
// (its group against the mask); then each of its colliders is tested on its own layer, since
// a body's colliders may sit on objects of different layers. Boxes, spheres and capsules are
// solved exactly; any other shape keeps Bullet's test.
struct ExactRay : btBroadphaseRayCallback {
    ExactRay(const Vec3& origin, const Vec3& dir, float reach, std::uint32_t mask)
        : from(bt::toBt(origin)),
          to(bt::toBt(origin + dir * reach)),
          o(origin),
          d(dir),
          reach(reach),
          layers(mask) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = reach;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterGroup & static_cast<int>(layers)) ||
            !proxy->m_collisionFilterMask)
            return true;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& placed = object->getWorldTransform();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                test(*object, *compound->getChildShape(i), placed * compound->getChildTransform(i),
                     i);
        } else {
            test(*object, *shape, placed, -1);
        }
        return true;
    }

    void test(btCollisionObject& object, const btCollisionShape& shape, const btTransform& placed,
              int child) {
        ColliderState* c = PhysicsImpl::colliderOf(&object, child);
        if (!c || !((layers >> (static_cast<unsigned>(c->layer) & 31u)) & 1u)) return;
        // Into the shape's frame: x_local = Bᵀ (x - p).
        const btMatrix3x3& b = placed.getBasis();
        const DVec3 p = toD(placed.getOrigin());
        const DVec3 rel = o - p;
        DVec3 lo, ld;
        for (int i = 0; i < 3; ++i) {
            const DVec3 axis(b[0][i], b[1][i], b[2][i]);
            lo[i] = glm::dot(axis, rel);
            ld[i] = glm::dot(axis, d);
        }
        ld = glm::normalize(ld);
        ray::ShapeHit h;
        bool got = false;
        switch (shape.getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                got = ray::box(
                    lo, ld, toD(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()),
                    reach, h);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                got = ray::sphere(lo, ld, static_cast<const btSphereShape&>(shape).getRadius(),
                                  reach, h);
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& cap = static_cast<const btCapsuleShape&>(shape);
                got = ray::capsule(lo, ld, cap.getRadius(), cap.getHalfHeight(), cap.getUpAxis(),
                                   reach, h);
                break;
            }
            default: bulletTest(object, shape, placed, c); return;
        }
        if (!got || !better(h.distance)) return;
        const DVec3 n = h.normal;
        const DVec3 worldNormal(glm::dot(toD(b[0]), n), glm::dot(toD(b[1]), n),
                                glm::dot(toD(b[2]), n));
        take(c, h.distance, worldNormal);
    }

    // Meshes and hulls: Bullet's test of the one shape (exact on triangles).
    void bulletTest(btCollisionObject& object, const btCollisionShape& shape,
                    const btTransform& placed, ColliderState* c) {
        btCollisionWorld::ClosestRayResultCallback one(from, to);
        btTransform a = btTransform::getIdentity(), z = btTransform::getIdentity();
        a.setOrigin(from);
        z.setOrigin(to);
        btCollisionWorld::rayTestSingle(a, z, &object, &shape, placed, one);
        if (!one.hasHit()) return;
        const double distance = static_cast<double>(one.m_closestHitFraction) * reach;
        if (better(distance)) take(c, distance, toD(one.m_hitNormalWorld));
    }

    // Nearer wins; at the same distance the candidate met first in the broad phase's order
    // does, and a cast that takes its candidates out of that order gives each its place there
    // as its rank. Within one candidate, its colliders in order.
    bool better(double distance) const {
        return distance < best || (distance == best && hit && rank < bestRank);
    }

    void take(ColliderState* c, double distance, const DVec3& normal) {
        best = distance;
        hit = c;
        hitNormal = normal;
        bestRank = rank;
    }

    btVector3 from, to;
    DVec3 o, d;
    double reach;
    std::uint32_t layers;
    double best = std::numeric_limits<double>::infinity();
    ColliderState* hit = nullptr;
    DVec3 hitNormal{0.0};
    std::uint32_t rank = 0, bestRank = 0;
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

namespace {

// The cast of a ray, its hit cleared; none if the ray is no ray at all.
std::optional<ExactRay> startRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 std::uint32_t layerMask, RaycastHit& hit) {
    hit = RaycastHit{};
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0.0f) || !finite(origin) || !finite(direction))
        return std::nullopt;
    return ExactRay(origin, direction / len, std::min(maxDistance, kLongestRay), layerMask);
}

bool answer(const ExactRay& query, RaycastHit& hit) {
    if (!query.hit) return false;
    Collider* c = query.hit->owner;
    hit.collider = c;
    hit.object = &c->gameObject();
    hit.bodyObject = query.hit->body ? &query.hit->body->owner->gameObject() : hit.object;
    const DVec3 point = query.o + query.d * query.best;
    hit.point = Vec3(point);
    const double n = glm::length(query.hitNormal);
    hit.normal = Vec3(n > 0.0 ? query.hitNormal / n : query.hitNormal);
    hit.distance = static_cast<float>(query.best);
    return true;
}

const btVector3 kSlack(kCandidateSlack, kCandidateSlack, kCandidateSlack);

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, std::uint32_t layerMask) const {
    std::optional<ExactRay> query = startRay(origin, direction, maxDistance, layerMask, hit);
    if (!query) return false;
    mImpl->sync(PhysicsImpl::SyncFor::Query);
    mImpl->broadphase.rayTest(query->from, query->to, *query, -kSlack, kSlack);
    return answer(*query, hit);
}

void RayRegion::gather(const PhysicsWorld& world, const Vec3& lo, const Vec3& hi) {
    mWorld = &world;
    mLo = lo;
    mHi = hi;
    mLeaves.clear();
    for (Way& w : mWays) w.built = false;
    PhysicsImpl& impl = *world.mImpl;
    impl.sync(PhysicsImpl::SyncFor::Query);
    // A ray inside the box can be offered a broad-phase box only a rounding away from it: a
    // metre around the box takes in all of those.
    const btVector3 wide(1.0f, 1.0f, 1.0f);
    const btDbvtVolume box = btDbvtVolume::FromMM(bt::toBt(lo) - wide, bt::toBt(hi) + wide);
    // The broad phase's own walk of its two trees (children pushed first to last, the last
    // taken first), so that the leaves come in the order a ray cast meets them.
    std::vector<const void*>& stack = mStack;
    for (const btDbvt& tree : impl.broadphase.m_sets) {
        if (!tree.m_root) continue;
        stack.assign(1, tree.m_root);
        while (!stack.empty()) {
            const auto* node = static_cast<const btDbvtNode*>(stack.back());
            stack.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
                continue;
            }
            const auto* proxy = static_cast<const btDbvtProxy*>(node->data);
            // Widened as the broad phase's ray test widens it, with the same float sums.
            const btVector3 min = node->volume.Mins() - kSlack;
            const btVector3 max = node->volume.Maxs() - (-kSlack);
            mLeaves.push_back({{min.x(), min.y(), min.z()},
                               {max.x(), max.y(), max.z()},
                               node->data,
                               static_cast<std::uint32_t>(mLeaves.size()),
                               proxy->m_collisionFilterMask != 0,
                               static_cast<std::uint32_t>(proxy->m_collisionFilterGroup)});
        }
    }
}

bool RayRegion::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        RaycastHit& hit, std::uint32_t layerMask) const {
    std::optional<ExactRay> cast = startRay(origin, direction, maxDistance, layerMask, hit);
    if (!cast) return false;
    ExactRay& query = *cast;
    for (int i = 0; i < 3; ++i)
        if (std::min(query.from[i], query.to[i]) < mLo[i] ||
            std::max(query.from[i], query.to[i]) > mHi[i])
            return mWorld->raycast(origin, direction, maxDistance, hit, layerMask);
    // Along an axis (the direction's other two parts zero), only the leaves of the ray's column
    // are looked at, in the order their boxes begin along the ray, and the cast stops at the
    // first that begins beyond the nearest hit so far or beyond the ray's end.
    int index = -1, parts = 0;
    for (int i = 0; i < 3; ++i)
        if (direction[i] != 0.0f) {
            ++parts;
            index = 2 * i + (direction[i] < 0.0f ? 1 : 0);
        }
    if (parts != 1) {
        for (const Leaf& leaf : mLeaves) cross(&query, leaf);
        return answer(query, hit);
    }
    const Way& w = way(index, layerMask);
    const bool down = index % 2 != 0;
    const float start = query.from[w.axis];
    const int column = w.columnOf(query.from[w.across]);
    // A shape lies inside its broad-phase box and the box was widened by kCandidateSlack, so
    // no hit in a leaf comes nearer than where the ray enters the leaf's box, give or take far
    // less than the slack; the margin covers what the float sums of long rays and far places
    // can lose besides, so a leaf is passed over only when none of its hits could be taken.
    const double margin = 1.0e-5 * (query.reach + std::fabs(start));
    const Leaf* const end = w.leaves.data() + w.starts[column + 1];
    for (const Leaf* leaf = w.leaves.data() + w.starts[column]; leaf != end; ++leaf) {
        // Where the box test has the ray enter the box along the axis, with its own float
        // sums: no later leaf begins nearer.
        const float side = down ? leaf->hi[w.axis] : leaf->lo[w.axis];
        const float enter = (side - start) * query.m_rayDirectionInverse[w.axis];
        if (enter >= query.m_lambda_max) break;  // the box test refuses it and all the rest
        if (static_cast<double>(enter) > query.best + margin + 1.0e-5 * std::fabs(side)) break;
        query.rank = leaf->rank;
        cross(&query, *leaf);
    }
    return answer(query, hit);
}

void RayRegion::candidates(std::uint32_t layers, std::vector<Candidate>& out) const {
    out.clear();
    // The same filters as a cast's: the broad phase's for the leaf, then each collider's layer.
    const auto offer = [&](const Leaf& leaf, const ColliderState* c) {
        if (!c || !((layers >> (static_cast<unsigned>(c->layer) & 31u)) & 1u)) return;
        const GameObject* object = &c->owner->gameObject();
        const GameObject* body = c->body ? &c->body->owner->gameObject() : object;
        out.push_back({Vec3(leaf.lo[0], leaf.lo[1], leaf.lo[2]),
                       Vec3(leaf.hi[0], leaf.hi[1], leaf.hi[2]), object, body});
    };
    for (const Leaf& leaf : mLeaves) {
        if (!leaf.castable || !(leaf.group & layers)) continue;
        const auto* object = static_cast<const btCollisionObject*>(
            static_cast<const btBroadphaseProxy*>(leaf.proxy)->m_clientObject);
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                offer(leaf, PhysicsImpl::colliderOf(object, i));
        } else {
            offer(leaf, PhysicsImpl::colliderOf(object, -1));
        }
    }
}

bool RayRegion::covers(const Vec3& lo, const Vec3& hi) const {
    for (int i = 0; i < 3; ++i)
        if (lo[i] < mLo[i] || hi[i] > mHi[i]) return false;
    return true;
}

void RayRegion::cross(void* cast, const Leaf& leaf) {
    ExactRay& query = *static_cast<ExactRay*>(cast);
    const btVector3 bounds[2] = {btVector3(leaf.lo[0], leaf.lo[1], leaf.lo[2]),
                                 btVector3(leaf.hi[0], leaf.hi[1], leaf.hi[2])};
    btScalar tmin = 1.0f;
    if (btRayAabb2(query.from, query.m_rayDirectionInverse, query.m_signs, bounds, tmin, 0.0f,
                   query.m_lambda_max))
        query.process(static_cast<btDbvtProxy*>(leaf.proxy));
}

int RayRegion::Way::columnOf(float at) const {
    const float c = std::floor((at - origin) / width);
    return c < 0.0f ? 0 : c >= static_cast<float>(columns - 1) ? columns - 1 : static_cast<int>(c);
}

const RayRegion::Way& RayRegion::way(int index, std::uint32_t layers) const {
    Way& w = mWays[index];
    if (w.built && w.layers == layers) return w;
    w.built = true;
    w.layers = layers;
    w.axis = index / 2;
    w.across = (w.axis + 1) % 3;
    const int axis = w.axis;
    std::vector<Leaf>& sorted = mSorted;
    // The broad phase's own filter, which turns such a leaf away before any test of it.
    sorted.clear();
    for (const Leaf& leaf : mLeaves)
        if (leaf.castable && (leaf.group & layers)) sorted.push_back(leaf);
    // Where a leaf begins along the way: its low side going up the axis, its high side going
    // down. Ties keep the broad phase's order, though the ranks would settle them anyway.
    if (index % 2 == 0)
        std::stable_sort(sorted.begin(), sorted.end(),
                         [axis](const Leaf& a, const Leaf& b) { return a.lo[axis] < b.lo[axis]; });
    else
        std::stable_sort(sorted.begin(), sorted.end(),
                         [axis](const Leaf& a, const Leaf& b) { return a.hi[axis] > b.hi[axis]; });
    // Columns about a unit wide across the gathered box and the metre around it. A ray
    // misses a leaf outside its column by a column's width or more: the box test refuses it.
    const float lo = mLo[w.across] - 1.0f, hi = mHi[w.across] + 1.0f;
    w.origin = lo;
    w.columns = std::clamp(static_cast<int>(std::ceil(hi - lo)), 1, 256);
    w.width = (hi - lo) / static_cast<float>(w.columns);
    const auto span = [&w](const Leaf& leaf) {
        return std::pair(std::max(0, w.columnOf(leaf.lo[w.across]) - 1),
                         std::min(w.columns - 1, w.columnOf(leaf.hi[w.across]) + 1));
    };
    w.starts.assign(static_cast<size_t>(w.columns) + 1, 0);
    for (const Leaf& leaf : sorted) {
        const auto [first, last] = span(leaf);
        for (int c = first; c <= last; ++c) ++w.starts[static_cast<size_t>(c) + 1];
    }
    for (size_t c = 1; c < w.starts.size(); ++c) w.starts[c] += w.starts[c - 1];
    w.leaves.resize(w.starts.back());
    std::vector<std::uint32_t>& fill = mFill;
    fill.assign(w.starts.begin(), w.starts.end() - 1);
    for (const Leaf& leaf : sorted) {
        const auto [first, last] = span(leaf);
        for (int c = first; c <= last; ++c) w.leaves[fill[static_cast<size_t>(c)]++] = leaf;
    }
    return w;
}

int PhysicsWorld::collisionObjectCount() const { return mImpl->world.getNumCollisionObjects(); }

}  // namespace engine
