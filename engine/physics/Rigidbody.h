// A physics body on an object: velocity, forces, position moves, kinematic flag, frozen rotation.
//
// The body follows its object: moving or turning the object (or an ancestor) teleports the
// body at the next step, keeping its velocity; after each step the body's motion is written
// back to the object. Colliders on the object and on children without a body of their own
// make up its shape; the body's centre of mass is its object's origin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class ForceMode {
    Force,           // mass-scaled, over the next step
    Acceleration,    // mass ignored: v += a * dt in the next step
    Impulse,         // mass-scaled, at once
    VelocityChange,  // mass ignored: v += dv at once
};

class PhysicsWorld;
struct BodyState;

class Rigidbody : public Component {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    Rigidbody();
    ~Rigidbody() override;

    // Set in the scene or written directly: applied at the next physics step. The setters
    // below apply at once.
    float mass = 1.0f;
    float drag = 0.0f;  // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // degrees per second, world axes
    void setAngularVelocity(const Vec3& v);
    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& f, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Impulse);
    // The body is at `p` after the next physics step, moved by the step itself so that
    // contacts see the move; afterwards its velocity is what it would have been without the
    // move (gravity and drag of that step included). Held bodies move there too.
    void movePosition(const Vec3& p);
    // Where the waiting position move will put the body; empty once the step has carried it
    // out. Lets a caller add one move to the next before the step comes.
    std::optional<Vec3> pendingMove() const;
    void setKinematic(bool on);
    bool kinematic() const { return isKinematic; }
    void setUseGravity(bool on);
    void setMass(float m);
    void setDrag(float d);
    // Freezes rotation about world x, y and z independently: contacts, forces and
    // setAngularVelocity no longer turn the body about those axes. The object's own rotation
    // can still be set from code.
    void setFreezeRotation(bool x, bool y, bool z);
    Vec3 position() const;

    BodyState* state() const { return mState.get(); }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onObjectChanged(const GameObject& changed, ObjectChange what) override;

private:
    friend class PhysicsWorld;
    std::unique_ptr<BodyState> mState;  // Bullet objects; null before the body exists
};

}  // namespace engine
