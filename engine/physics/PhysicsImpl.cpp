// Keeping Bullet in line with the objects: registration, lazy rebuilds, placement both ways.
#include "engine/physics/PhysicsImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Mirrors active colliders and rigidbodies in a Bullet world and copies the simulated poses back
// to their objects. Changes mark states as dirty, and sync() later matches colliders to bodies,
// rereads the dirty ones and refreshes the bodies. simulate() then applies queued moves and
// forces, steps Bullet once, writes poses back and delivers contact events. Whatever changes a
// shape or the outcome of the pair filter takes the Bullet object out of the world first and adds
// it again afterwards. The lists borrow their states, so a state must be removed before it is
// destroyed.
constexpr int kAllGroups = -1;
// Floor for the mass of a moving body, since Bullet treats zero mass as static.
constexpr float kMinMass = 1e-4f;

// Bullet damps by (1 - d)^dt per step; the engine's drag keeps (1 - drag * dt) per step.
float bulletDamping(float drag, float dt) {
    // Written as negated tests so that NaN also gives no damping.
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    const float keep = 1.0f - drag * dt;
    // Drag strong enough to use up the whole velocity in one step stops the body, and pow() is
    // spared a negative base.
    if (keep <= 0.0f) return 1.0f;
    // With drag 1 and dt 0.02, keep is 0.98 and 0.98^50 is about 0.364, so the damping is 0.636.
    // Bullet then scales by 0.364^0.02, which is 0.98 again.
    return clampf(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

// The comparison fails for NaN as well, so that also gives kMinMass.
float safeMass(float m) { return m > kMinMass ? m : kMinMass; }

// Layers wrap at 32, so layer 33 shares bit 1. The shift is unsigned because bit 31 does not fit a
// signed int.
int layerBit(int layer) { return static_cast<int>(1u << (static_cast<unsigned>(layer) & 31u)); }

// Rigidbody fields are written directly, with no setter to report a change. This snapshot is
// compared with the one last applied instead.
BodySettings readSettings(const Rigidbody& r, float dt) {
    BodySettings s;
    s.mass = r.mass;
    s.drag = r.drag;
    s.angularDrag = r.angularDrag;
    s.dt = dt;
    s.useGravity = r.useGravity;
    s.kinematic = r.isKinematic;
    s.freezeX = r.freezeRotationX;
    s.freezeY = r.freezeRotationY;
    s.freezeZ = r.freezeRotationZ;
    return s;
}

Mat4 localMatrix(const GameObject& o) {
    return glm::translate(Mat4(1.0f), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
           glm::scale(Mat4(1.0f), o.localScale());
}

// Takes a collider's new placement; true when it differs from the one last taken.
bool placeAt(ColliderState& c, const Vec3& pos, const Quat& rot) {
    // The comparison is exact, so the smallest difference counts as a move. Clearing `placed`
    // forces the next call to report one.
    const bool moved = !c.placed || pos != c.position || rot != c.rotation;
    if (moved) {
        c.position = pos;
        c.rotation = rot;
        c.placed = true;
    }
    return moved;
}

// Removes spin about the frozen world axes and leaves the other components as they are.
void maskAngular(btRigidBody& rb, const BodySettings& s) {
    if (!s.freezeX && !s.freezeY && !s.freezeZ) return;
    btVector3 w = rb.getAngularVelocity();
    if (s.freezeX) w.setX(0.0f);
    if (s.freezeY) w.setY(0.0f);
    if (s.freezeZ) w.setZ(0.0f);
    rb.setAngularVelocity(w);
}

// What refreshBody would act on, short of a field written directly.
bool pending(const BodyState& b) {
    return !b.settingsKnown || b.needsRebuild || b.materialDirty || !b.placed || b.moved ||
           !b.inBullet;
}

}  // namespace

// Layers 0 and 3 give 1 | 8 = 9; an empty list gives 0.
int layerBits(const std::vector<ColliderState*>& colliders) {
    int bits = 0;
    for (const ColliderState* c : colliders) bits |= layerBit(c->layer);
    return bits;
}

// ---------------------------------------------------------------- states

ColliderState::ColliderState(Collider& o) : owner(&o) {
    // A type matched by none of the casts ends up as Box, and describeShape() casts the owner
    // according to this kind.
    if (dynamic_cast<SphereCollider*>(&o))
        kind = ShapeKind::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(&o))
        kind = ShapeKind::Capsule;
    else if (dynamic_cast<MeshCollider*>(&o))
        kind = ShapeKind::Mesh;
    else
        kind = ShapeKind::Box;
    tag.kind = SimTag::Kind::Static;
    tag.collider = this;
}

ColliderState::~ColliderState() {
    // The object uses the shape, and a triangle shape uses the triangles.
    object.reset();
    shape.reset();
    triangles.reset();
}

BodyState::BodyState(Rigidbody& o) : owner(&o) {
    solidShape = std::make_unique<btCompoundShape>();
    // Mass and inertia are placeholders until applyMass() runs. The empty compound gives the body
    // a valid shape before any collider is attached.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, solidShape.get(),
                                                  btVector3(0.1f, 0.1f, 0.1f));
    body = std::make_unique<btRigidBody>(info);
    tag.kind = SimTag::Kind::Body;
    tag.body = this;
    triggerTag.kind = SimTag::Kind::BodyTriggers;
    triggerTag.body = this;
    triggerTag.trigger = true;
    // Bullet hands this pointer back in the pair filter and in colliderOf(), so the tag must stay
    // at the same address while the body exists.
    body->setUserPointer(&tag);
}

BodyState::~BodyState() {
    // Collision objects go before the shapes they point to.
    triggerProxy.reset();
    triggerShape.reset();
    body.reset();
    solidShape.reset();
}

// Bullet asks when two bounds start to overlap and keeps the answer with the pair. A change to a
// trigger or kinematic flag therefore needs the object taken out and added again.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto* a = static_cast<const SimTag*>(o0->getUserPointer());
    const auto* b = static_cast<const SimTag*>(o1->getUserPointer());
    if (!a || !b) return true;
    if (!a->body && !b->body) return false;           // static against static
    if (a->body && a->body == b->body) return false;  // a body against its own triggers
    // Reads the applied settings, not the Rigidbody's field, so the answer agrees with the flags
    // Bullet currently has.
    const bool aMoves = a->body && !a->body->applied.kinematic;
    const bool bMoves = b->body && !b->body->applied.kinematic;
    // Held bodies and static colliders only report to each other through triggers.
    return aMoves || bMoves || a->trigger || b->trigger;
}

// ---------------------------------------------------------------- the world

PhysicsImpl::PhysicsImpl(Engine& e) : engine(e) {
    world.setGravity(bt::toBt(gravity));
    // This replaces Bullet's own group and mask test, so layer bits do not decide which pairs are
    // made.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders sleep; whatever moves them updates their bounds itself.
    world.setForceUpdateAllAabbs(false);
}

PhysicsImpl::~PhysicsImpl() {
    // The states belong to components that may outlive this world. Each is taken out and unlinked,
    // so that later calls on it find no world and do nothing.
    for (BodyState* b : bodies) {
        takeOut(*b);
        b->registered = false;
        b->world = nullptr;
        for (ColliderState* c : b->members) c->body = nullptr;
        b->members.clear();
        b->solids.clear();
        b->triggers.clear();
        b->needsRebuild = true;
    }
    for (ColliderState* c : colliders) {
        removeStatic(*c);
        c->registered = false;
        c->world = nullptr;
        c->body = nullptr;
    }
    for (ColliderState* c : dirty) c->dirty = false;
    bodies.clear();
    colliders.clear();
    dirty.clear();
}

void PhysicsImpl::setGravity(const Vec3& g) {
    gravity = g;
    world.setGravity(bt::toBt(g));
    // Bullet only passes new gravity to awake bodies; sleeping ones would keep the old one.
    for (BodyState* b : bodies)
        if (b->settingsKnown && b->applied.useGravity && !b->applied.kinematic) {
            b->body->setGravity(bt::toBt(g));
            b->body->activate(true);
        }
}

// ---------------------------------------------------------------- registration

void PhysicsImpl::addBody(BodyState& b) {
    if (b.registered) return;
    b.registered = true;
    b.world = this;
    // Makes refreshBody() start the body at its object's current pose.
    b.placed = false;
    b.needsRebuild = true;
    bodies.push_back(&b);
    // Colliders already registered at or below the object may now belong to this body.
    attachDirty = true;
}

void PhysicsImpl::removeBody(BodyState& b) {
    if (!b.registered) return;
    takeOut(b);
    // The members are left without a body and marked for reading. The next attachment pass may
    // give them to a body higher up; otherwise they become static.
    for (ColliderState* c : b.members) {
        c->body = nullptr;
        c->childIndex = -1;
        c->placed = false;
        markDirty(*c);
    }
    b.members.clear();
    b.solids.clear();
    b.triggers.clear();
    b.needsRebuild = true;
    // Queued moves and forces are dropped, so a body enabled again later does not act on old ones.
    b.hasMove = false;
    b.moving = false;
    b.pendingAccel = Vec3(0.0f);
    b.pendingTorque = Vec3(0.0f);
    std::erase(bodies, &b);
    b.registered = false;
    b.world = nullptr;
    attachDirty = true;
}

void PhysicsImpl::addCollider(ColliderState& c) {
    if (c.registered) return;
    // The serial is kept across disabling and enabling, while `order` is new for each
    // registration. Contact pairs and member lists sort by the first, sync() by the second.
    if (c.serial == 0) c.serial = nextSerial++;
    c.order = nextOrder++;
    c.registered = true;
    c.world = this;
    c.placed = false;
    colliders.push_back(&c);
    markDirty(c);
    attachDirty = true;
}

void PhysicsImpl::removeCollider(ColliderState& c) {
    if (!c.registered) return;
    if (c.body) detach(c);
    removeStatic(c);
    contacts.forget(c.serial);
    std::erase(colliders, &c);
    // detach() above may have put the collider on the list, so this has to come after it.
    if (c.dirty) std::erase(dirty, &c);
    // The entry is nulled rather than erased, because sync() may be looping over this list; it
    // skips nulls.
    std::replace(reading.begin(), reading.end(), &c, static_cast<ColliderState*>(nullptr));
    c.dirty = false;
    c.registered = false;
    c.world = nullptr;
}

// The flag keeps a collider from being listed twice.
void PhysicsImpl::markDirty(ColliderState& c) {
    if (c.dirty || !c.registered) return;
    c.dirty = true;
    dirty.push_back(&c);
}

void PhysicsImpl::objectChanged(ColliderState& c, const GameObject& changed, ObjectChange what) {
    // An attached collider is placed in its body's frame: the body's object (or one above it)
    // moving does not move the collider there, and happens every step.
    if (what == ObjectChange::Moved && c.body)
        for (const GameObject* o = &c.body->owner->gameObject(); o; o = o->parent())
            if (o == &changed) return;
    markDirty(c);
}

// ---------------------------------------------------------------- attachment

BodyState* PhysicsImpl::findBody(ColliderState& c) const {
    // The collider's own object is searched first, then its parents, so the nearest body wins.
    // Bodies that are destroyed, disabled or in another world are passed over.
    for (const GameObject* o = &c.owner->gameObject(); o; o = o->parent())
        for (const auto& comp : o->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && !rb->isDestroyed() && rb->state()->registered && rb->state()->world == this)
                return rb->state();
        }
    return nullptr;
}

void PhysicsImpl::attach(ColliderState& c, BodyState& b) {
    removeStatic(c);
    markRebuild(b);
    // Members stay sorted by serial, so the child order, and with it the solid whose material the
    // body takes, does not depend on when colliders were attached.
    auto at = std::lower_bound(
        b.members.begin(), b.members.end(), &c,
        [](const ColliderState* x, const ColliderState* y) { return x->serial < y->serial; });
    b.members.insert(at, &c);
    c.body = &b;
    // The collider has no slot in the compound until rebuildBody() gives it one.
    c.childIndex = -1;
    c.placed = false;
    markDirty(c);
}

void PhysicsImpl::detach(ColliderState& c) {
    BodyState* b = c.body;
    if (!b) return;
    // The old compound still refers to this collider's shape, so the body leaves Bullet until it
    // is rebuilt.
    markRebuild(*b);
    std::erase(b->members, &c);
    c.body = nullptr;
    c.childIndex = -1;
    c.placed = false;
    markDirty(c);
}

// Compares each collider's nearest body with its current one and moves those that differ. attach()
// and detach() mark the collider dirty, since its placement was relative to the old frame.
void PhysicsImpl::resolveAttachments() {
    attachDirty = false;
    for (ColliderState* c : colliders) {
        BodyState* want = findBody(*c);
        if (want == c->body) continue;
        if (c->body) detach(*c);
        if (want) attach(*c, *want);
    }
}

// ---------------------------------------------------------------- sync

void PhysicsImpl::sync(SyncFor why) {
    // Comes before the reads, because placement is taken relative to the body for attached
    // colliders and in world space for the others.
    if (attachDirty) resolveAttachments();
    if (!dirty.empty()) {
        // Read in registration order, as Bullet is handed objects in the order they are read.
        // What reading marks dirty again waits for the next sync.
        reading.swap(dirty);
        std::sort(
            reading.begin(), reading.end(),
            [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });
        // Cleared before any read, so that a collider marked during the loop goes onto the new
        // dirty list.
        for (ColliderState* c : reading) c->dirty = false;
        for (ColliderState* c : reading)
            if (c) refreshCollider(*c);
        reading.clear();
    }
    if (attachDirty) resolveAttachments();  // a collider left its body's subtree
    // A step refreshes every body, since directly written fields leave no mark. Other callers get
    // by with those known to be pending.
    for (BodyState* b : bodies)
        if (why == SyncFor::Step || pending(*b)) refreshBody(*b);
}

void PhysicsImpl::refreshCollider(ColliderState& c) {
    if (c.body)
        refreshAttached(c, *c.body);
    else
        refreshStatic(c);
}

// `warned` keeps later rebuilds of the same collider quiet, whatever their problem is.
void PhysicsImpl::buildChecked(ColliderState& c, const ShapeParams& want, bool onBody) {
    std::string problem;
    buildShape(c, want, onBody, problem);
    if (!problem.empty() && !c.warned) {
        c.warned = true;
        const Collider& col = *c.owner;
        engine.log().warn(std::string(col.typeName().empty() ? "collider" : col.typeName()) +
                          " on \"" + objectPath(col.gameObject()) + "\" " + problem);
    }
}

void PhysicsImpl::refreshAttached(ColliderState& c, BodyState& b) {
    Collider& col = *c.owner;
    GameObject& obj = col.gameObject();
    // Placement in the body's frame, composed from local placements only, so that the body's
    // own motion never shows up as a change here.
    const GameObject* bodyObj = &b.owner->gameObject();
    // A Bullet body carries no scale, so the scale of the body's object goes into the offsets and
    // shapes of its colliders.
    Mat4 m = glm::scale(Mat4(1.0f), bodyObj->lossyScale());
    Quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    // Composes from the body's object down to the collider's; false when the collider's
    // object is no longer below the body's.
    auto compose = [&](auto&& self, const GameObject* o) -> bool {
        if (o == bodyObj) return true;
        // The recursion climbs to the body first and multiplies on the way back. For body B, child
        // P and collider object C the result is scale(B) * P * C.
        if (!o || !self(self, o->parent())) return false;
        m = m * localMatrix(*o);
        rot = rot * o->localRotation();
        return true;
    };
    if (!compose(compose, &obj)) {
        // sync() resolves attachments again after its reads. The collider is marked dirty there
        // and read in its new frame at the next sync.
        attachDirty = true;
        return;
    }
    rot = glm::normalize(rot);
    // The column lengths are the scale along each axis. They are not negative, so mirroring is
    // lost here.
    const Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
    // The centre goes through the full matrix, so it is scaled along with the shape.
    const bool moved = placeAt(c, Vec3(m * Vec4(col.center(), 1.0f)), rot);

    const ShapeParams want = describeShape(c, scale);
    if (!c.built || !(want == c.params)) {
        markRebuild(b);  // out of Bullet before the old shape goes
        buildChecked(c, want, true);
    }
    if (col.isTrigger() != c.trigger) {
        markRebuild(b);
        c.trigger = col.isTrigger();
    }
    // A collider that moves off its body's origin needs the compound after all.
    if (moved && !b.needsRebuild && b.direct && !c.trigger) markRebuild(b);
    // A plain move shifts the child in place, which is cheaper than a rebuild. Once a rebuild is
    // due this is skipped, as the rebuild takes the new placement anyway.
    if (moved && !b.needsRebuild && c.shape && c.childIndex >= 0) {
        btCompoundShape* compound = c.trigger ? b.triggerShape.get() : b.solidShape.get();
        if (compound && c.childIndex < compound->getNumChildShapes()) {
            compound->updateChildTransform(c.childIndex, bt::toBt(c.position, c.rotation), true);
            // The inertia depends on where the solid children sit.
            if (!c.trigger && b.settingsKnown) applyMass(b);
            if (b.inBullet) {
                // The step does not refresh the bounds of sleeping objects, so a moved child would
                // be missed without this.
                world.updateSingleAabb(b.body.get());
                if (b.triggerProxy) world.updateSingleAabb(b.triggerProxy.get());
            }
        }
    }
    const int layer = obj.layer();
    if (col.friction() != c.friction || col.bounciness() != c.bounciness || layer != c.layer) {
        c.friction = col.friction();
        c.bounciness = col.bounciness();
        c.layer = layer;
        // The body takes the values in refreshBody(), after the dirty colliders have been read.
        b.materialDirty = true;
    }
}

// Placement, shape, trigger flag, material and layer are brought up to date in turn. A change that
// Bullet cannot take in place removes the object, and placeStatic() at the end adds it again.
void PhysicsImpl::refreshStatic(ColliderState& c) {
    Collider& col = *c.owner;
    GameObject& obj = col.gameObject();
    Vec3 scale(1.0f);
    bool moved = false;
    const std::uint64_t stamp = obj.placementStamp();
    // An unchanged stamp and centre mean the last placement still holds, and the scale is then the
    // one the shape was built with. detach() clears `placed`, so values taken in a body's frame
    // are not reused here.
    if (c.placed && stamp == c.stamp && col.center() == c.appliedCenter) {
        scale = c.params.scale;
    } else {
        scale = obj.lossyScale();
        moved = placeAt(c, Vec3(obj.localToWorld() * Vec4(col.center(), 1.0f)), obj.rotation());
        c.stamp = stamp;
        c.appliedCenter = col.center();
    }

    const ShapeParams want = describeShape(c, scale);
    if (!c.built || !(want == c.params)) {
        removeStatic(c);
        buildChecked(c, want, false);
    }
    // Without a shape the collider stays registered but out of Bullet, until its params change and
    // a shape can be built.
    if (!c.shape) {
        removeStatic(c);
        return;
    }
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c.tag);
    }
    if (c.object->getCollisionShape() != c.shape.get()) {
        removeStatic(c);
        c.object->setCollisionShape(c.shape.get());
    }
    if (col.isTrigger() != c.trigger) {
        removeStatic(c);  // pairs are filtered by the trigger flag when they are made
        c.trigger = col.isTrigger();
    }
    if (col.friction() != c.friction || col.bounciness() != c.bounciness) {
        c.friction = col.friction();
        c.bounciness = col.bounciness();
        c.object->setFriction(c.friction);
        c.object->setRestitution(c.bounciness);
    }
    if (const int layer = obj.layer(); layer != c.layer) {
        c.layer = layer;
        // The group can be changed in place, as the pair filter does not read it.
        if (c.inBullet) c.object->getBroadphaseHandle()->m_collisionFilterGroup = layerBit(layer);
    }
    if (moved || !c.inBullet) {
        c.object->setWorldTransform(bt::toBt(c.position, c.rotation));
        // Both transforms are set, so that Bullet sees no motion between them.
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        // Static objects sleep, so the step leaves their old bounds in place.
        if (c.inBullet) world.updateSingleAabb(c.object.get());
    }
    placeStatic(c);
}

void PhysicsImpl::placeStatic(ColliderState& c) {
    if (c.inBullet) return;
    btCollisionObject& o = *c.object;
    int flags = o.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    c.tag.trigger = c.trigger;
    // Set here as well because the values may have been taken while the collider was on a body and
    // had no object of its own to receive them.
    o.setFriction(c.friction);
    o.setRestitution(c.bounciness);
    world.addCollisionObject(c.object.get(), layerBit(c.layer), kAllGroups);
    // Adding leaves the object active; asleep, it is skipped when the step updates bounds.
    c.object->forceActivationState(ISLAND_SLEEPING);
    c.inBullet = true;
}

void PhysicsImpl::removeStatic(ColliderState& c) {
    if (!c.inBullet) return;
    world.removeCollisionObject(c.object.get());
    c.inBullet = false;
}

// Brings just the attachments up to date, without reading colliders or touching poses, for a
// caller that needs to know the body.
void PhysicsImpl::resolve() {
    if (attachDirty) resolveAttachments();
}

// Applies directly written fields without a full refresh. A kinematic change takes the body out,
// so it is put back here if it has a pose; putIn() refuses while a rebuild is due.
void PhysicsImpl::applyBodyFields(BodyState& b) {
    if (!b.registered) return;
    const BodySettings want = readSettings(*b.owner, engine.time().fixedDeltaTime);
    if (!b.settingsKnown || !(want == b.applied)) applySettings(b, want);
    if (b.placed) putIn(b);
}

// The order matters: settings come first because a rebuild computes the mass from them, and shape,
// material and pose are ready before the body goes into Bullet.
void PhysicsImpl::refreshBody(BodyState& b) {
    const BodySettings want = readSettings(*b.owner, engine.time().fixedDeltaTime);
    if (!b.settingsKnown || !(want == b.applied)) applySettings(b, want);
    if (b.needsRebuild) rebuildBody(b);
    btRigidBody& rb = *b.body;
    if (b.materialDirty) {
        b.materialDirty = false;
        // The first solid is the one with the lowest serial. A body without solids gets 0.5 and 0,
        // the defaults of a new collider.
        rb.setFriction(b.solids.empty() ? 0.5f : b.solids.front()->friction);
        rb.setRestitution(b.solids.empty() ? 0.0f : b.solids.front()->bounciness);
        // A body outside Bullet has no broadphase handle; putIn() passes its groups when it is
        // added.
        if (b.inBullet) {
            rb.getBroadphaseHandle()->m_collisionFilterGroup = layerBits(b.solids);
            if (b.triggerProxy)
                b.triggerProxy->getBroadphaseHandle()->m_collisionFilterGroup =
                    layerBits(b.triggers);
        }
    }
    // `moved` stands for a move that did not come from writeBack(), which clears the flag after
    // its own writes.
    if (!b.placed || b.moved) teleport(b);
    putIn(b);
}

void PhysicsImpl::applySettings(BodyState& b, const BodySettings& s) {
    btRigidBody& rb = *b.body;
    const bool kinematicChanged = !b.settingsKnown || s.kinematic != b.applied.kinematic;
    // The pair filter reads the kinematic flag when pairs are made: take the body out.
    if (kinematicChanged) takeOut(b);
    // Stored before the calls below, because applyMass() reads b.applied and not the argument.
    b.applied = s;
    b.settingsKnown = true;
    rb.setDamping(bulletDamping(s.drag, s.dt), bulletDamping(s.angularDrag, s.dt));
    rb.setAngularFactor(
        btVector3(s.freezeX ? 0.0f : 1.0f, s.freezeY ? 0.0f : 1.0f, s.freezeZ ? 0.0f : 1.0f));
    // Bullet adds the gyroscopic term without the angular factor: frozen axes would creep.
    int flags = rb.getFlags();
    if (s.freezeX || s.freezeY || s.freezeZ)
        flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    else
        flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    rb.setFlags(flags);
    // The angular factor does not remove spin the body already has, so that is cleared here.
    maskAngular(rb, s);
    int cflags = rb.getCollisionFlags();
    if (s.kinematic)
        cflags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        cflags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(cflags);
    applyMass(b);
    if (kinematicChanged) {
        if (s.kinematic) {
            b.pendingAccel = Vec3(0.0f);
            b.pendingTorque = Vec3(0.0f);
            rb.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            rb.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            // No motion from where it was held until its object moves.
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
        }
        // Forced, because the body may have been asleep before the switch.
        rb.forceActivationState(ACTIVE_TAG);
    }
    // A sleeping body would not react to new mass, drag or gravity until something touched it.
    rb.activate(true);
}

// Sets mass, inertia and gravity together from b.applied. It runs after the settings or solid
// shapes change and after the body is added to Bullet, since each of these can leave one of the
// three out of date.
void PhysicsImpl::applyMass(BodyState& b) {
    btRigidBody& rb = *b.body;
    if (b.applied.kinematic) {
        rb.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        // Zero mass marks a body static; a held body must stay kinematic to be moved.
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        const float m = safeMass(b.applied.mass);
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // The compound is used even when the body collides with a single bare shape, so the
        // inertia is found the same way in both cases.
        if (b.solidShape && b.solidShape->getNumChildShapes() > 0)
            b.solidShape->calculateLocalInertia(m, inertia);
        // Catches a body without solids, a zero component, NaN and infinity. The fallback for mass
        // 2 is 0.4 * 2 * 0.25 = 0.2 on each axis.
        if (!(inertia.x() > 0.0f && inertia.y() > 0.0f && inertia.z() > 0.0f) ||
            !std::isfinite(inertia.x() + inertia.y() + inertia.z())) {
            const float sphere = 0.4f * m * 0.25f;  // a ball of radius 0.5
            inertia = btVector3(sphere, sphere, sphere);
        }
        rb.setMassProps(m, inertia);
    }
    // The world-space inertia is derived from the local one and would keep the old values.
    rb.updateInertiaTensor();
    // Bullet keeps gravity as a force, so it must follow the mass.
    if (b.applied.useGravity && !b.applied.kinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(bt::toBt(gravity));
    } else {
        // The flag also stops Bullet from giving the body gravity when it is added or when the
        // world's gravity changes.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

// The body leaves Bullet at once, so its shapes may be freed before refreshBody() gets to rebuild
// it.
void PhysicsImpl::markRebuild(BodyState& b) {
    takeOut(b);
    b.needsRebuild = true;
}

void PhysicsImpl::rebuildBody(BodyState& b) {
    takeOut(b);
    auto solid = std::make_unique<btCompoundShape>();
    auto trig = std::make_unique<btCompoundShape>();
    b.solids.clear();
    b.triggers.clear();
    for (ColliderState* c : b.members) {
        // Solids and triggers are numbered apart, each matching the child index in its own
        // compound, which colliderOf() relies on. Members solid, trigger, solid get 0, 0, 1. A
        // member without a shape keeps -1.
        c->childIndex = -1;
        if (!c->shape) continue;
        const btTransform t = bt::toBt(c->position, c->rotation);
        if (c->trigger) {
            c->childIndex = static_cast<int>(b.triggers.size());
            trig->addChildShape(t, c->shape.get());
            b.triggers.push_back(c);
        } else {
            c->childIndex = static_cast<int>(b.solids.size());
            solid->addChildShape(t, c->shape.get());
            b.solids.push_back(c);
        }
    }
    // One convex collider at the body's origin goes to Bullet as it is: a compound around it
    // would only add a pass to every pair test. The compound is still kept, for the mass.
    const ColliderState* only = b.solids.size() == 1 ? b.solids.front() : nullptr;
    b.direct = only && only->shape->isConvex() && only->position == Vec3(0.0f) &&
               only->rotation == Quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The body is pointed at the new shape before the next line frees the old compound.
    b.body->setCollisionShape(b.direct ? only->shape.get() : solid.get());
    b.solidShape = std::move(solid);
    if (b.triggers.empty()) {
        // The proxy goes first, as it points to the shape.
        b.triggerProxy.reset();
        b.triggerShape.reset();
    } else {
        if (!b.triggerProxy) {
            // Triggers live on a second object that follows the body, because the no-response flag
            // applies to a whole object and the solids must still push.
            b.triggerProxy = std::make_unique<btCollisionObject>();
            b.triggerProxy->setUserPointer(&b.triggerTag);
            b.triggerProxy->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        b.triggerProxy->setCollisionShape(trig.get());
        b.triggerShape = std::move(trig);
    }
    b.needsRebuild = false;
    b.materialDirty = true;
    // New solids mean new inertia. With settings still unknown, applySettings() does this later.
    if (b.settingsKnown) applyMass(b);
}

// Puts the body at its object's pose and leaves its velocities as they are.
void PhysicsImpl::teleport(BodyState& b) {
    GameObject& o = b.owner->gameObject();
    const btTransform t = bt::toBt(o.position(), o.rotation());
    btRigidBody& rb = *b.body;
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    if (b.inBullet) world.updateSingleAabb(&rb);
    rb.activate(true);
    // Recorded as already written, so writeBack() does not take the new pose for simulated motion.
    b.lastWritten = t;
    b.moved = false;
    b.placed = true;
    syncTriggerProxy(b);
}

void PhysicsImpl::syncTriggerProxy(BodyState& b) {
    if (!b.triggerProxy) return;
    btCollisionObject& p = *b.triggerProxy;
    p.setWorldTransform(b.body->getWorldTransform());
    p.setInterpolationWorldTransform(b.body->getWorldTransform());
    // The proxy sleeps and wakes with its body, so a resting body's triggers cost no bounds
    // updates.
    p.forceActivationState(b.body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    if (b.inBullet) world.updateSingleAabb(&p);
}

// Does nothing while a rebuild is due, because the compound may still point to shapes that are
// gone.
void PhysicsImpl::putIn(BodyState& b) {
    if (b.inBullet || b.needsRebuild) return;
    // The groups carry the layers, and the mask lets everything through; which pairs are made is
    // left to the pair filter.
    world.addRigidBody(b.body.get(), layerBits(b.solids), kAllGroups);
    if (b.triggerProxy)
        world.addCollisionObject(b.triggerProxy.get(), layerBits(b.triggers), kAllGroups);
    b.inBullet = true;
    applyMass(b);  // adding may have reset gravity
    syncTriggerProxy(b);
}

// `inBullet` covers the body and its trigger proxy together, so the two are added and removed as a
// pair.
void PhysicsImpl::takeOut(BodyState& b) {
    if (!b.inBullet) return;
    if (b.triggerProxy) world.removeCollisionObject(b.triggerProxy.get());
    world.removeRigidBody(b.body.get());
    b.inBullet = false;
}

// ---------------------------------------------------------------- the step

void PhysicsImpl::simulate(float dt) {
    // Zero, negative and NaN steps are refused, and queued moves and forces then wait for the next
    // real step.
    if (!(dt > 0.0f)) return;
    sync();
    preStep(dt);
    // With 0 as the substep limit Bullet takes one step of exactly dt and does no catching up or
    // interpolation.
    world.stepSimulation(dt, 0, dt);
    postStep();
    // Comes before the events, so that the hooks see objects at their new poses.
    writeBack();
    contacts.collect(dispatcher);
    // The events are a separate list, so a hook may remove colliders without disturbing the
    // tracker's own.
    deliverEvents(engine, contacts.diff());
}

void PhysicsImpl::preStep(float dt) {
    for (BodyState* b : bodies) {
        if (!b->inBullet) continue;
        btRigidBody& rb = *b->body;
        const BodySettings& s = b->applied;
        if (s.kinematic) {
            // A held body moved this way gets the velocity that pushes others aside.
            if (b->hasMove) {
                btTransform t = rb.getWorldTransform();
                t.setOrigin(bt::toBt(b->moveTarget));
                // The interpolation transform is left at the old pose, and Bullet derives the
                // velocity from the difference: 0.1 units in a step of 0.02 is 5 per second.
                rb.setWorldTransform(t);
                rb.activate(true);
                world.updateSingleAabb(&rb);
                // Tells writeBack() to copy the pose, which it otherwise skips for a held body.
                b->moving = true;
            }
            b->hasMove = false;
            // Forces have no effect on a held body and must not pile up until it is released.
            b->pendingAccel = Vec3(0.0f);
            b->pendingTorque = Vec3(0.0f);
            syncTriggerProxy(*b);
            continue;
        }
        // Taken before the queue is cleared below, and used at the end to wake the body.
        const bool pending =
            b->hasMove || b->pendingAccel != Vec3(0.0f) || b->pendingTorque != Vec3(0.0f);
        const Vec3 v = bt::toVec(rb.getLinearVelocity());
        if (b->hasMove) {
            // The body starts this step at the target and then moves as it would anyway, so a
            // sideways move costs a body none of its forward run.
            btTransform t = rb.getWorldTransform();
            t.setOrigin(bt::toBt(b->moveTarget));
            rb.setWorldTransform(t);
            rb.setInterpolationWorldTransform(t);
            world.updateSingleAabb(&rb);
            b->hasMove = false;
        }
        // Acceleration adds to the velocity regardless of mass: 5 over a step of 0.02 adds 0.1.
        // Torque goes through the inertia instead.
        if (b->pendingAccel != Vec3(0.0f)) rb.setLinearVelocity(bt::toBt(v + b->pendingAccel * dt));
        if (b->pendingTorque != Vec3(0.0f)) rb.applyTorqueImpulse(bt::toBt(b->pendingTorque * dt));
        b->pendingAccel = Vec3(0.0f);
        b->pendingTorque = Vec3(0.0f);
        maskAngular(rb, s);
        if (pending) rb.activate(true);
        syncTriggerProxy(*b);
    }
}

void PhysicsImpl::postStep() {
    for (BodyState* b : bodies) {
        if (!b->inBullet) continue;
        btRigidBody& rb = *b->body;
        // Contacts in the step can leave spin on frozen axes, which would carry over into the next
        // one.
        maskAngular(rb, b->applied);
        // The step moves the body but not its proxy, so the triggers are brought along here.
        syncTriggerProxy(*b);
    }
}

void PhysicsImpl::writeBack() {
    // Parents first, so that a child body's write is not undone by its parent's.
    std::vector<std::pair<int, BodyState*>> written;
    for (BodyState* b : bodies) {
        if (!b->inBullet) continue;
        const btTransform& t = b->body->getWorldTransform();
        // A held body is written back when a queued move placed it, a free one when its pose
        // differs from the one last written. Bodies at rest therefore leave their objects
        // untouched.
        const bool move = b->applied.kinematic ? b->moving : !(t == b->lastWritten);
        b->moving = false;
        if (!move) continue;
        int depth = 0;
        // A root object has depth 0, its child 1. The stable sort below keeps registration order
        // within a depth.
        for (const GameObject* p = b->owner->gameObject().parent(); p; p = p->parent()) ++depth;
        written.emplace_back(depth, b);
    }
    std::stable_sort(written.begin(), written.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : written) {
        const btTransform& t = b->body->getWorldTransform();
        GameObject& o = b->owner->gameObject();
        o.setPosition(bt::toVec(t.getOrigin()));
        o.setRotation(bt::toQuat(t.getRotation()));
        b->lastWritten = t;
    }
    // Our own writes are not teleports.
    for (auto& [depth, b] : written) b->moved = false;
}

// Finds the collider behind a contact from the object's tag and the child index Bullet reports.
// Returns nullptr for an untagged object or an index that fits no child, and collect() skips such
// points.
ColliderState* PhysicsImpl::colliderOf(const btCollisionObject* object, int index) {
    const auto* tag = static_cast<const SimTag*>(object->getUserPointer());
    if (!tag) return nullptr;
    if (tag->kind == SimTag::Kind::Static) return tag->collider;
    const auto& list = tag->kind == SimTag::Kind::Body ? tag->body->solids : tag->body->triggers;
    // A lone collider is returned whatever the index is, since a shape given to Bullet without a
    // compound has no child index.
    if (list.size() == 1) return list.front();
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[index];
    return nullptr;
}

}  // namespace engine
