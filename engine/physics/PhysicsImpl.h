// Internal state of the physics world: the Bullet objects behind bodies and colliders.
//
// Bodies and colliders register with the world when they are enabled and leave it when they
// are disabled. Everything else is lazy: sync() (before each step and each ray cast) brings the
// Bullet objects in line. Bodies are few and read every time; colliders are many and mostly
// still, so a collider is read only after it was marked dirty: by a setter, by a change of its
// object's placement or layer, or by joining or leaving a body.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ContactTracker.h"

namespace engine {

class Collider;
class Engine;
class GameObject;
class Mesh;
class Rigidbody;
struct BodyState;
struct ColliderState;
struct PhysicsImpl;

// What a Bullet collision object stands for; every object's user pointer points at one.
struct SimTag {
    enum class Kind {
        Static,        // one static collider
        Body,          // a body's solid colliders (compound, child index = position in `solids`;
                       // or the one collider's own shape)
        BodyTriggers,  // a body's trigger colliders (compound, index into `triggers`)
    };
    Kind kind = Kind::Static;
    BodyState* body = nullptr;
    ColliderState* collider = nullptr;  // Static only
    bool trigger = false;
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// Everything a collider's Bullet shape is built from; any difference means a rebuild.
struct ShapeParams {
    ShapeKind kind = ShapeKind::Box;
    Vec3 dims{0.0f};   // box: size; sphere: (radius); capsule: (radius, height, direction)
    Vec3 scale{1.0f};  // of the collider's object, relative to the body frame or the world
    const Mesh* mesh = nullptr;
    std::size_t meshVertices = 0;
    bool convex = false;
    bool operator==(const ShapeParams&) const = default;
};

struct ColliderState {
    explicit ColliderState(Collider& owner);
    ~ColliderState();

    Collider* owner = nullptr;
    PhysicsImpl* world = nullptr;  // set while registered
    bool registered = false;
    std::uint64_t serial = 0;  // stable id for ordering contact events
    std::uint64_t order = 0;   // of registration: dirty colliders are read in this order
    bool dirty = false;        // in the world's dirty list
    ShapeKind kind = ShapeKind::Box;

    // The built shape and what it was built from; no shape means nothing to simulate.
    bool built = false;
    ShapeParams params;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    bool trigger = false;
    float friction = 0.5f;
    float bounciness = 0.0f;
    int layer = 0;

    // Placement of the shape (with the centre offset): in the world for a static collider,
    // in the body's frame for an attached one.
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 appliedCenter{0.0f};
    std::uint64_t stamp = 0;  // placement stamp last read (static colliders)
    bool placed = false;

    // A static collider's own collision object.
    std::unique_ptr<btCollisionObject> object;
    SimTag tag;
    bool inBullet = false;

    // An attached collider's body and child index in the body's solid or trigger compound.
    BodyState* body = nullptr;
    int childIndex = -1;

    bool warned = false;  // a content problem was logged once
};

// Body settings as last applied to Bullet; compared with the component's fields each sync.
struct BodySettings {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float dt = 0.02f;
    bool useGravity = true;
    bool kinematic = false;
    bool freezeX = false;
    bool freezeY = false;
    bool freezeZ = false;
    bool operator==(const BodySettings&) const = default;
};

struct BodyState {
    explicit BodyState(Rigidbody& owner);
    ~BodyState();

    Rigidbody* owner = nullptr;
    PhysicsImpl* world = nullptr;  // set while registered
    bool registered = false;
    bool inBullet = false;
    bool needsRebuild = true;  // compounds out of date; never true while in Bullet
    bool materialDirty = true;

    std::unique_ptr<btCompoundShape> solidShape;  // the mass comes from it, always
    bool direct = false;  // the body's shape is its one collider's own, not solidShape
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> triggerShape;
    std::unique_ptr<btCollisionObject> triggerProxy;  // follows the body, no contact response
    SimTag tag;
    SimTag triggerTag;
    std::vector<ColliderState*> members;  // attached colliders, by serial
    std::vector<ColliderState*> solids;   // compound child order
    std::vector<ColliderState*> triggers;

    BodySettings applied;
    bool settingsKnown = false;
    bool moved = false;  // its object or an ancestor was placed since our last write
    bool placed = false;
    btTransform lastWritten = btTransform::getIdentity();

    // Requests for the next step.
    Vec3 pendingAccel{0.0f};   // world units per second squared
    Vec3 pendingTorque{0.0f};  // torque, newton metres
    bool hasMove = false;
    Vec3 moveTarget{0.0f};
    bool moving = false;  // a move is under way in this step
};

// Keeps pairs that can never report anything out of the narrow phase.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsImpl {
    explicit PhysicsImpl(Engine& engine);
    ~PhysicsImpl();
    PhysicsImpl(const PhysicsImpl&) = delete;
    PhysicsImpl& operator=(const PhysicsImpl&) = delete;

    // Registration, from the components' enable and disable steps.
    void addBody(BodyState& b);
    void removeBody(BodyState& b);
    void addCollider(ColliderState& c);
    void removeCollider(ColliderState& c);
    // Queues a registered collider to be read at the next sync.
    void markDirty(ColliderState& c);
    // A change of the collider's object (or of an ancestor, `changed`).
    void objectChanged(ColliderState& c, const GameObject& changed, ObjectChange what);

    // Brings Bullet in line with the objects and the components' fields. Before a step every
    // body is read; before a ray cast only those with something pending (a body's fields
    // written directly wait for the step, as they always did).
    enum class SyncFor { Step, Query };
    void sync(SyncFor why = SyncFor::Step);
    // Re-resolves which body each collider belongs to, if anything changed.
    void resolve();
    // Applies a body's fields at once (setters), without waiting for the next step.
    void applyBodyFields(BodyState& b);
    // One fixed step: sync, step Bullet, write motion back, collect and deliver callbacks.
    void simulate(float dt);
    void setGravity(const Vec3& g);

    // Resolves the collider behind a hit on `object` (child `index` of a compound).
    static ColliderState* colliderOf(const btCollisionObject* object, int index);

    // Bullet's default pools hold 4,096 contact pairs (4.4 MB, all written at start); a race has
    // a few dozen. Pairs past the pool come from the heap, so this is a size, not a limit.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    Engine& engine;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    std::vector<BodyState*> bodies;         // registered, in order of registration
    std::vector<ColliderState*> colliders;  // in order of registration
    std::vector<ColliderState*> dirty;      // to read at the next sync
    std::vector<ColliderState*> reading;    // the dirty list being read, kept for its memory
    bool attachDirty = false;
    std::uint64_t nextSerial = 1;
    std::uint64_t nextOrder = 1;
    ContactTracker contacts;

private:
    void resolveAttachments();
    BodyState* findBody(ColliderState& c) const;
    void attach(ColliderState& c, BodyState& b);
    void detach(ColliderState& c);
    void refreshCollider(ColliderState& c);
    void refreshAttached(ColliderState& c, BodyState& b);  // its shape is a child of b's
    void refreshStatic(ColliderState& c);                  // its own collision object
    void buildChecked(ColliderState& c, const ShapeParams& want, bool onBody);
    void refreshBody(BodyState& b);
    void rebuildBody(BodyState& b);
    void applySettings(BodyState& b, const BodySettings& s);
    void applyMass(BodyState& b);
    void teleport(BodyState& b);
    void takeOut(BodyState& b);
    void putIn(BodyState& b);
    void markRebuild(BodyState& b);
    void placeStatic(ColliderState& c);
    void removeStatic(ColliderState& c);
    void syncTriggerProxy(BodyState& b);
    void preStep(float dt);
    void postStep();
    void writeBack();
};

// The layers of a body's colliders, as a Bullet filter group.
int layerBits(const std::vector<ColliderState*>& colliders);

}  // namespace engine
