// Base of game behaviours: the engine's steps, contact hooks, routines and delayed calls.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "Component.h"
#include "Math.h"
#include "Routine.h"

namespace engine {

class Log;
struct Time;

// What a contact or trigger callback knows about the other side. The pointers are valid for
// the duration of the callback only.
struct Contact {
    GameObject* other = nullptr;      // the object of the other collider
    GameObject* otherBody = nullptr;  // the object of the other collider's body (else `other`)
    GameObject* self = nullptr;       // the object of this side's collider
    Vec3 point{0.0f};
    Vec3 normal{0.0f};

    // What was touched as a whole: the other body's object, else the other collider's.
    GameObject* touchedBody() const { return otherBody ? otherBody : other; }
};

class Behaviour : public Component {
public:
    bool enabled() const { return mEnabled; }
    void setEnabled(bool on);
    bool isEnabledSelf() const override { return mEnabled; }

    // Runs `r` at once up to its first wait; it then resumes between frames until it ends,
    // this behaviour's routines are stopped, or its object is deactivated or destroyed.
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    // Calls the registered operation `op` after `seconds`; deactivation does not cancel it,
    // destroying the object does. An unknown name is logged and ignored.
    void invoke(std::string_view op, float seconds);
    // The same call named by its member, `invoke(&Hero::delayPlay, 0.6f)`: a misspelt member
    // does not compile. It runs the operation registered with that member; a member this
    // behaviour's type does not register is logged and ignored.
    template <class B>
    void invoke(void (B::*op)(), float seconds) {
        static_assert(std::is_base_of_v<Behaviour, B>, "delayed calls run behaviours' operations");
        invokeMember(std::any(op), seconds);
    }

    const Time& time() const;
    Log& log() const;

    // Steps, called by the engine in creation order (see the frame order in Engine.h). The
    // base versions tell the engine that the step is not overridden, and it then stops calling
    // it: an override never calls them.
    virtual void onFirstActive() {}
    virtual void onPhysicsStep() { mUnusedSteps |= kPhysicsStepBit; }
    virtual void onFrame() { mUnusedSteps |= kFrameStepBit; }
    // True for a behaviour whose frame step also runs while the engine is paused (the one
    // that offers the way out of a pause); its other steps stop like everyone's.
    virtual bool runsWhilePaused() const { return false; }
    virtual void onAfterFrame() { mUnusedSteps |= kAfterFrameStepBit; }
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}

    bool hasStarted() const { return mStarted; }

    // Lifecycle hooks made public so that tests and game code can override them freely.
    void onCreate() override {}
    void onEnable() override {}
    void onDisable() override {}
    void onDestroy() override {}

private:
    friend class Engine;
    void invokeMember(const std::any& op, float seconds);

    static constexpr unsigned kPhysicsStepBit = 1u;
    static constexpr unsigned kFrameStepBit = 2u;
    static constexpr unsigned kAfterFrameStepBit = 4u;
    bool mEnabled = true;
    bool mStarted = false;
    bool mStartQueued = false;
    unsigned mUnusedSteps = 0;  // steps whose base version ran
    std::uint64_t mOrder = 0;   // creation order; 0 until the engine first sees it
};

}  // namespace engine
