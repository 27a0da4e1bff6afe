// A small physics test world: an engine with the physics module, object builders and a recorder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using engine::GameObject;
using engine::Vec3;

// Provides the world the physics tests run in: PhysicsScene owns an engine with a physics module,
// its builders make objects, and step advances them by frames of this length. Objects are made
// unborn, configured and then brought to life, so a body starts with its final shape and settings.
// A Recorder added by listen turns each callback into an entry that a test can inspect after
// stepping. Expected values in tests are computed from this length, so changing it changes how far
// bodies travel in a given number of steps.
inline constexpr float kStep = 0.02f;

// Writes down every contact and trigger callback it hears, with the step it came in.
class Recorder : public engine::Behaviour {
public:
    // Names are held as strings rather than pointers, so an entry about another object stays
    // readable after that object is destroyed. The order of the fields matters, because note fills
    // them by position.
    struct Heard {
        std::string what;  // "begin", "end", "enter", "exit"
        std::string self;
        std::string other;
        std::string otherBody;
        std::uint64_t step = 0;
        Vec3 normal{0.0f};
    };
    // In order of arrival, so tests can check order by index as well as by count.
    std::vector<Heard> heard;
    // Runs after a callback was written down; tests use it to misbehave inside callbacks.
    std::function<void(const std::string& what, const engine::Contact&)> then;

    int count(const std::string& what) const {
        int n = 0;
        // The comparison is evaluated before the addition and adds 1 for a match, 0 otherwise.
        for (const auto& h : heard) n += h.what == what;
        return n;
    }
    void onContactBegin(const engine::Contact& c) override { note("begin", c); }
    void onContactEnd(const engine::Contact& c) override { note("end", c); }
    void onTriggerEnter(const engine::Contact& c) override { note("enter", c); }
    void onTriggerExit(const engine::Contact& c) override { note("exit", c); }

private:
    void note(const std::string& what, const engine::Contact& c) {
        heard.push_back({what, c.self->name(), c.other->name(), c.otherBody->name(),
                         engine().time().fixedStepCount, c.normal});
        // Called last, because the hook may destroy this recorder's own object; nothing of the
        // recorder is used after it. The entry is already in heard when the hook runs.
        if (then) then(what, c);
    }
};

inline engine::EngineOptions quietOptions() {
    engine::EngineOptions o;
    o.captureLog = true;
    o.consoleLevel = engine::LogLevel::Error;
    return o;
}

// Members are initialised in the order written: the engine, the reference to it, then the world
// added to it. A derived scene can call the builders in its own member initialisers, since this
// base is complete by then.
struct PhysicsScene {
    std::unique_ptr<engine::Engine> owner = std::make_unique<engine::Engine>(quietOptions());
    engine::Engine& e = *owner;
    engine::PhysicsWorld& world = e.addModule(std::make_unique<engine::PhysicsWorld>(e));

    void step(int n = 1) {
        // Frame time equals kStep, so n frames advance the simulation by n * 0.02 s; step(150) is
        // 3 s.
        for (int i = 0; i < n; ++i) e.frame(kStep);
    }

    // A box collider on a new object; static unless a body is added before bringToLife.
    GameObject& boxObject(const std::string& name, const Vec3& pos, const Vec3& size,
                          GameObject* parent = nullptr) {
        // Left unborn so that the caller can still add a body, children or settings; the caller
        // must bring it, or its root, to life.
        GameObject& o = e.createUnborn(name, parent, -1);
        o.setLocalPosition(pos);
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    GameObject& staticBox(const std::string& name, const Vec3& pos, const Vec3& size,
                          int layer = 0) {
        GameObject& o = boxObject(name, pos, size);
        o.setLayer(layer);
        e.bringToLife(o);
        return o;
    }
    GameObject& staticTrigger(const std::string& name, const Vec3& pos, const Vec3& size) {
        GameObject& o = boxObject(name, pos, size);
        // Set before the object comes alive, so it never takes part as a solid box.
        o.getComponent<engine::BoxCollider>()->setTrigger(true);
        e.bringToLife(o);
        return o;
    }
    // A dynamic box body, alive at once.
    engine::Rigidbody& boxBody(const std::string& name, const Vec3& pos, const Vec3& size,
                               float mass = 1.0f, bool gravity = true) {
        GameObject& o = boxObject(name, pos, size);
        auto& rb = o.addComponent<engine::Rigidbody>();
        rb.mass = mass;
        rb.useGravity = gravity;
        e.bringToLife(o);
        return rb;
    }
    engine::Rigidbody& sphereBody(const std::string& name, const Vec3& pos, float radius,
                                  bool gravity = true) {
        GameObject& o = e.createUnborn(name, nullptr, -1);
        o.setLocalPosition(pos);
        o.addComponent<engine::SphereCollider>().setRadius(radius);
        auto& rb = o.addComponent<engine::Rigidbody>();
        rb.useGravity = gravity;
        e.bringToLife(o);
        return rb;
    }
    // Each call adds another Recorder, which hears only what happens from then on.
    Recorder& listen(GameObject& o) { return o.addComponent<Recorder>(); }
};

}  // namespace physics_test
