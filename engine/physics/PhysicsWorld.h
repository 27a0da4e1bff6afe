// The Bullet world behind the bodies and colliders: stepping, contacts, triggers and ray casts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Engine;
class GameObject;
class TypeRegistry;

// Every layer but layer 2 ("ignore ray casts").
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;      // the collider's object
    GameObject* bodyObject = nullptr;  // the body's object, or the collider's own when static
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

struct PhysicsImpl;
class PhysicsWorld;

// Many ray casts inside one box of the world, one after another: the broad phase is walked once
// for the box, and each cast then looks only at what was found there, in the broad phase's own
// order. While nothing moves or changes, a cast answers exactly as PhysicsWorld::raycast; one
// that leaves the box is cast in the whole world.
class RayRegion {
public:
    // Gathers what lies in the box from `lo` to `hi`, with its pending changes taken in.
    void gather(const PhysicsWorld& world, const Vec3& lo, const Vec3& hi);
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = kDefaultRaycastLayers) const;
    size_t entries() const { return mLeaves.size(); }

    // What a cast on `layers` could meet here: each collider, with the box of its broad-phase
    // leaf as the casts widen it. A cast that stays in the gathered box and passes through none
    // of these boxes meets nothing, so a caller that only cares for some colliders can tell
    // which casts need not be made.
    struct Candidate {
        Vec3 lo, hi;
        const GameObject* object;      // the collider's object
        const GameObject* bodyObject;  // the body's object, or the collider's own when static
    };
    void candidates(std::uint32_t layers, std::vector<Candidate>& out) const;
    // Whether every cast from inside this box to inside it is answered from the gathered box.
    bool covers(const Vec3& lo, const Vec3& hi) const;

private:
    struct Leaf {
        float lo[3], hi[3];  // the broad phase's box, widened as a ray cast widens it
        void* proxy;
        std::uint32_t rank;   // its place in the broad phase's order
        bool castable;        // the broad phase lets rays meet it at all
        std::uint32_t group;  // and the layers it is on there
    };
    // A ray along an axis meets the leaves in the order of where their boxes begin along it:
    // sorted so, it stops at the first leaf that begins beyond the nearest hit so far. And it
    // can only meet a leaf whose box holds its place across: the leaves are kept in columns
    // across the box (by a second axis), each leaf in the columns its box covers and one more
    // on either side; a leaf that no ray on the ray's layers can meet is left out. Built once a
    // gather, for each of the six ways that is asked for, again if the layers differ.
    struct Way {
        bool built = false;
        std::uint32_t layers = 0;
        int axis = 0, across = 0, columns = 0;
        float origin = 0.0f, width = 1.0f;
        std::vector<std::uint32_t> starts;  // column c holds leaves[starts[c], starts[c + 1])
        std::vector<Leaf> leaves;
        int columnOf(float at) const;  // clamped to the columns there are
    };
    const Way& way(int index, std::uint32_t layers) const;
    static void cross(void* cast, const Leaf& leaf);  // the box test, then the exact one
    const PhysicsWorld* mWorld = nullptr;
    Vec3 mLo{0.0f}, mHi{0.0f};
    std::vector<Leaf> mLeaves;
    std::vector<const void*> mStack;  // the broad phase's nodes still to walk, while gathering
    mutable Way mWays[6];
    mutable std::vector<Leaf> mSorted;         // building a way: the leaves in its order
    mutable std::vector<std::uint32_t> mFill;  // and where each column is filled up to
};

class PhysicsWorld : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    void setGravity(const Vec3& g);
    Vec3 gravity() const;

    // Nearest hit closer than maxDistance along `direction`, on the layers of `layerMask` (a
    // collider's layer is its own object's). Trigger colliders are hit; a collider the ray
    // starts inside is not. Boxes, spheres and capsules answer exactly, touching counts as a
    // hit. Placements changed since the last step are taken into account.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = kDefaultRaycastLayers) const;

    // One Bullet step of dt, then contact and trigger callbacks: trigger enters, trigger exits,
    // contact begins, contact ends, each in the order the colliders first became active.
    void onSimulate(Engine& engine, float dt) override;

    // Collision objects in the simulation now: bodies, their trigger proxies, static colliders.
    int collisionObjectCount() const;

    PhysicsImpl& impl() { return *mImpl; }

private:
    friend class RayRegion;
    std::unique_ptr<PhysicsImpl> mImpl;
};

void registerPhysicsTypes(TypeRegistry& types);

}  // namespace engine
