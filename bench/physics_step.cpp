// Cost of one physics step on a stage-sized world: the engine's step next to bare Bullet's.
//
// The stage: 300 static boxes (water tiles, shore, obstacles), 40 trigger volumes and 1 to 64
// racers (the benchmark's argument) riding friction-free water along +z, put back at the start
// every 250 steps. The engine runs Engine::frame(0.02) with only the physics module; the bare
// world is a plain btDiscreteDynamicsWorld with the same shapes and the same racers, set up as
// a careful Bullet user would: statics asleep and no bounds refresh of sleeping objects each
// step (Bullet's default re-bounds every object every step, which flatters the engine).
//   ./physics_step --benchmark_counters_tabular=true --benchmark_filter=EngineOverBare
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec3;

// Both stages advance by exactly this many seconds per step, so one engine frame is set against
// one Bullet step of the same length.
constexpr float kStep = 0.02f;
// At 0.02 s a step this is a 5 s ride: a racer at 21 m/s covers about 105 m. Even the last of 256
// racers, starting at z = 93, stays well short of the end of the water at z = 595.
constexpr int kResetEvery = 250;
const Vec3 kRacerSize{1.0f, 0.6f, 2.0f};

// One box of the stage, shared by both worlds. The size is the full edge length, which the bare
// world halves for Bullet.
struct Piece {
    Vec3 position;
    Vec3 size;
    bool trigger = false;
};

// Water tiles down the middle, shore blocks on both sides, obstacles and wave triggers.
std::vector<Piece> stageLayout() {
    // Each of the 60 rounds adds six solid boxes, and two rounds in three add a trigger: 360 solid
    // pieces and 40 triggers. Tile tops lie at y = 0, and the inner shore blocks begin at x = 12
    // and -12, flush with the tiles' edges.
    std::vector<Piece> pieces;
    for (int i = 0; i < 60; ++i) {
        const float z = static_cast<float>(i) * 10.0f;
        pieces.push_back({{0.0f, -0.5f, z}, {24.0f, 1.0f, 10.0f}});
        for (float side : {-1.0f, 1.0f}) {
            pieces.push_back({{side * 14.0f, 0.5f, z}, {4.0f, 3.0f, 10.0f}});
            pieces.push_back({{side * 18.0f, 2.0f, z + 5.0f}, {4.0f, 6.0f, 6.0f}});
        }
        // The side alternates, so the racers starting at x = -6.25 and 6.25 have obstacles in
        // their way while the other lanes run clear.
        pieces.push_back({{(i % 2 ? 6.0f : -6.0f), 0.5f, z + 5.0f}, {1.0f, 1.0f, 1.0f}});
        if (i % 3 == 0) pieces.push_back({{0.0f, 1.5f, z + 2.0f}, {20.0f, 3.0f, 1.0f}, true});
        if (i % 3 == 1) pieces.push_back({{-8.0f, 0.5f, z + 7.0f}, {1.0f, 1.0f, 1.0f}, true});
    }
    return pieces;
}

// Eight abreast, rows three metres apart, so that neighbours touch now and then.
Vec3 racerStart(int i) {
    // Racer 10 starts at x = -3.75, z = 3. The height is half the racer's 0.6, so its underside
    // just meets the water.
    return {-8.75f + 2.5f * static_cast<float>(i % 8), 0.3f, 3.0f * static_cast<float>(i / 8)};
}
// Speeds run from 18 to 21 m/s. Racers in one lane differ by multiples of eight and so share a
// speed; their rows close up only after something has disturbed one of them.
Vec3 racerVelocity(int i) { return {0.0f, 0.0f, 18.0f + static_cast<float>(i % 4)}; }

// The racer pointers are borrowed from objects that the engine holds, so they are good only as
// long as this stage's engine.
struct EngineStage {
    engine::Engine e;
    std::vector<engine::Rigidbody*> racers;
    int steps = 0;

    explicit EngineStage(int racerCount) : e(quiet()) {
        e.addModule(std::make_unique<engine::PhysicsWorld>(e));
        engine::GameObject& stage = e.createUnborn("Stage", nullptr, -1);
        int n = 0;
        for (const Piece& p : stageLayout()) {
            engine::GameObject& o = e.createUnborn("Piece" + std::to_string(n++), &stage, -1);
            o.setLocalPosition(p.position);
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize(p.size);
            box.setTrigger(p.trigger);
            box.setFriction(0.0f);
        }
        // The stage comes to life once, after every piece under it has its collider set up.
        e.bringToLife(stage);
        for (int i = 0; i < racerCount; ++i) {
            engine::GameObject& o = e.createUnborn("Racer" + std::to_string(i), nullptr, -1);
            o.setLocalPosition(racerStart(i));
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize(kRacerSize);
            box.setFriction(0.0f);
            auto& rb = o.addComponent<engine::Rigidbody>();
            // Leaves only rotation about x free, matching the angular factor given to the bare
            // racers.
            rb.freezeRotationY = true;
            rb.freezeRotationZ = true;
            e.bringToLife(o);
            racers.push_back(&rb);
        }
        reset();
    }
    // Static because it runs in the constructor's initialiser, before any member exists.
    static engine::EngineOptions quiet() {
        engine::EngineOptions o;
        o.consoleLevel = engine::LogLevel::Error;
        return o;
    }
    void reset() {
        for (int i = 0; i < static_cast<int>(racers.size()); ++i) {
            racers[i]->gameObject().setPosition(racerStart(i));
            racers[i]->gameObject().setRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
            racers[i]->setVelocity(racerVelocity(i));
        }
    }
    void step() {
        // The count includes warm-up steps, and the reset comes before the step it falls on: after
        // 50 warm-up steps, the 200th timed step is the first to carry its cost.
        if (++steps % kResetEvery == 0) reset();
        e.frame(kStep);
    }
};

// Bullet's world only points at its parts, shapes and bodies, all owned here. The configuration,
// dispatcher, broadphase and solver are declared before the world so that they outlive it.
struct BareStage {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> racers;
    int steps = 0;

    explicit BareStage(int racerCount) {
        // Set before any racer is added, since a body takes the world's gravity when it joins.
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // Works together with the sleeping state given to each static below: only active objects
        // then have their bounds refreshed.
        world.setForceUpdateAllAabbs(false);
        for (const Piece& p : stageLayout()) {
            // Bullet takes half extents: a 24 x 1 x 10 tile becomes 12 x 0.5 x 5.
            shapes.push_back(std::make_unique<btBoxShape>(
                btVector3(p.size.x * 0.5f, p.size.y * 0.5f, p.size.z * 0.5f)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3(p.position.x, p.position.y, p.position.z)));
            o->setFriction(0.0f);
            // The flag is added to those already there, because a new collision object is marked
            // static and must remain so. Overlaps are still detected but push nothing.
            if (p.trigger)
                o->setCollisionFlags(o->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(o.get());
            o->forceActivationState(ISLAND_SLEEPING);  // never moves: no bounds to refresh
            statics.push_back(std::move(o));
        }
        // One shape serves all racers. It stays last in the list, as the loop below adds no
        // shapes.
        shapes.push_back(std::make_unique<btBoxShape>(
            btVector3(kRacerSize.x * 0.5f, kRacerSize.y * 0.5f, kRacerSize.z * 0.5f)));
        for (int i = 0; i < racerCount; ++i) {
            btVector3 inertia;
            // Without this the inertia would not be filled in. For mass 1 the value about x is
            // (0.6² + 2²) / 12, roughly 0.363.
            shapes.back()->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shapes.back().get(),
                                                          inertia);
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setFriction(0.0f);
            rb->setAngularFactor(btVector3(1.0f, 0.0f, 0.0f));
            world.addRigidBody(rb.get());
            racers.push_back(std::move(rb));
        }
        reset();
    }
    // The vectors are destroyed before the world, being declared after it, so everything must
    // leave the world first or it would hold dangling pointers.
    ~BareStage() {
        for (auto& r : racers) world.removeRigidBody(r.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }
    void reset() {
        for (int i = 0; i < static_cast<int>(racers.size()); ++i) {
            const Vec3 p = racerStart(i);
            const Vec3 v = racerVelocity(i);
            const btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            racers[i]->setWorldTransform(t);
            // Bullet keeps this second pose for interpolation; left alone it would still describe
            // the place before the reset.
            racers[i]->setInterpolationWorldTransform(t);
            racers[i]->setLinearVelocity(btVector3(v.x, v.y, v.z));
            racers[i]->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            // Wakes a racer that came to rest and fell asleep; otherwise it would not move off
            // with its new velocity.
            racers[i]->activate(true);
        }
    }
    void step() {
        if (++steps % kResetEvery == 0) reset();
        // With zero substeps allowed, Bullet takes the given time as one variable step, so no
        // remainder is carried over and each call does one simulation step.
        world.stepSimulation(kStep, 0, kStep);
    }
};

void BM_EngineStep(benchmark::State& state) {
    EngineStage s(static_cast<int>(state.range(0)));
    // One second of riding, untimed, gets past the first contacts and allocations.
    for (int i = 0; i < 50; ++i) s.step();
    for (auto _ : state) s.step();
}
BENCHMARK(BM_EngineStep)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_BareBulletStep(benchmark::State& state) {
    BareStage s(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) s.step();
    for (auto _ : state) s.step();
}
BENCHMARK(BM_BareBulletStep)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);

// Both worlds stepped side by side, each step timed on its own, so that the ratio compares
// the same stretch of the ride.
void BM_EngineOverBare(benchmark::State& state) {
    EngineStage a(static_cast<int>(state.range(0)));
    BareStage b(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) {
        a.step();
        b.step();
    }
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0.0;
    double bareSeconds = 0.0;
    // The middle clock reading ends the engine's step and begins Bullet's. The benchmark's own
    // time column covers both steps together; the counters below separate them.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        a.step();
        const auto t1 = Clock::now();
        b.step();
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    // A ratio of 2 means the engine's step took twice as long as Bullet's; 0 stands for no
    // measured bare time.
    state.counters["ratio"] = bareSeconds > 0.0 ? engineSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_EngineOverBare)
    ->ArgName("racers")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
