// Rigidbody: requests to the Bullet body behind it; the world applies them in the next step.
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Keeps a body's settings as plain fields and its Bullet side in a BodyState that the component
// owns. Enabling adds that state to the world; disabling, destroying and destruction take it out
// again. Velocities and impulses change the Bullet body at once, while forces and position moves
// collect in the BodyState until the world's step. The setters store their field first and then,
// if the state is in a world, have the world apply the fields.
constexpr float kMinMass = 1e-4f;

PhysicsImpl* worldOf(Component& c) {
    auto* w = c.engine().findModule<PhysicsWorld>();
    return w ? &w->impl() : nullptr;
}

}  // namespace

Rigidbody::Rigidbody() : mState(std::make_unique<BodyState>(*this)) { mWatchesObject = true; }

Rigidbody::~Rigidbody() {
    // The world must let go of the BodyState before mState frees it.
    if (mState && mState->world) mState->world->removeBody(*mState);
}

void Rigidbody::onCreate() {}

void Rigidbody::onEnable() {
    if (PhysicsImpl* w = worldOf(*this)) w->addBody(*mState);
}

void Rigidbody::onDisable() {
    if (mState->world) mState->world->removeBody(*mState);
}

void Rigidbody::onDestroy() {
    if (mState->world) mState->world->removeBody(*mState);
}

// The object or an ancestor was placed: unless the world wrote it, that is a teleport.
void Rigidbody::onObjectChanged(const GameObject&, ObjectChange what) {
    // A layer change leaves the placement alone, so it must not count as a teleport.
    if (what != ObjectChange::Layer) mState->moved = true;
}

Vec3 Rigidbody::velocity() const { return bt::toVec(mState->body->getLinearVelocity()); }

void Rigidbody::setVelocity(const Vec3& v) {
    mState->body->setLinearVelocity(bt::toBt(v));
    // Bullet does not integrate a sleeping body, so without waking it the new velocity would have
    // no effect yet.
    mState->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return glm::degrees(bt::toVec(mState->body->getAngularVelocity()));
}

void Rigidbody::setAngularVelocity(const Vec3& v) {
    // Callers use degrees, Bullet radians: 180 becomes about 3.14. Frozen axes are then zeroed,
    // since this call writes the velocity directly.
    Vec3 w = glm::radians(v);
    if (freezeRotationX) w.x = 0.0f;
    if (freezeRotationY) w.y = 0.0f;
    if (freezeRotationZ) w.z = 0.0f;
    mState->body->setAngularVelocity(bt::toBt(w));
    mState->body->activate(true);
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps a zero or negative mass from dividing by zero or reversing the force.
    const float m = mass > kMinMass ? mass : kMinMass;
    btRigidBody& rb = *mState->body;
    switch (mode) {
        // Stored as acceleration, so calls in both modes add up: a force of 10 on mass 2 adds 5.
        case ForceMode::Force: mState->pendingAccel += f / m; break;
        case ForceMode::Acceleration: mState->pendingAccel += f; break;
        case ForceMode::Impulse:
            rb.setLinearVelocity(rb.getLinearVelocity() + bt::toBt(f / m));
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + bt::toBt(f));
            break;
    }
    rb.activate(true);
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode) {
    if (isKinematic) return;
    // The push on the centre does not depend on the point; what remains below is the turning part.
    addForce(f, mode);
    const float m = mass > kMinMass ? mass : kMinMass;
    const Vec3 arm = worldPoint - gameObject().position();
    const bool massScaled = mode == ForceMode::Force || mode == ForceMode::Impulse;
    // Torque needs a real force, so the modes that ignore mass are multiplied by it. With arm
    // (1,0,0), f (0,0,3), mass 2 and Acceleration, the torque is (0,-6,0).
    const Vec3 torque = glm::cross(arm, massScaled ? f : f * m);
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        mState->pendingTorque += torque;
    else
        mState->body->applyTorqueImpulse(bt::toBt(torque));
}

void Rigidbody::movePosition(const Vec3& p) {
    // A second move before the step replaces the first target; callers that want to add moves
    // start from pendingMove().
    mState->hasMove = true;
    mState->moveTarget = p;
    mState->body->activate(true);
}

std::optional<Vec3> Rigidbody::pendingMove() const {
    if (!mState->hasMove) return std::nullopt;
    return mState->moveTarget;
}

void Rigidbody::setKinematic(bool on) {
    isKinematic = on;
    if (mState->world) mState->world->applyBodyFields(*mState);
}

void Rigidbody::setUseGravity(bool on) {
    useGravity = on;
    if (mState->world) mState->world->applyBodyFields(*mState);
}

void Rigidbody::setMass(float m) {
    mass = m;
    if (mState->world) mState->world->applyBodyFields(*mState);
}

void Rigidbody::setDrag(float d) {
    drag = d;
    if (mState->world) mState->world->applyBodyFields(*mState);
}

void Rigidbody::setFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
    if (mState->world) mState->world->applyBodyFields(*mState);
}

Vec3 Rigidbody::position() const { return gameObject().position(); }

}  // namespace engine
