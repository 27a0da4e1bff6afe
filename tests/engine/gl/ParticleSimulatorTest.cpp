// Particles from game time: repeatable, bounded by the effect's emission, gone when they die.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/gl/ParticleSimulator.h"
#include "engine/render/Renderers.h"

namespace engine::gl {
namespace {

struct Rig {
    Engine engine;
    GameObject* object = nullptr;
    ParticleEffect* effect = nullptr;
    ParticleSimulator sim;

    explicit Rig(bool looping) {
        object = &engine.createObject("Trail");
        effect = &object->addComponent<ParticleEffect>();
        effect->looping = looping;
        effect->rate = 100.0f;
        effect->lifetime = 0.5f;
        effect->duration = 0.1f;
    }
    // One frame of 1/60 s with the emitter moved along +z.
    std::vector<ParticleSprite> step() {
        engine.frame(1.0f / 60.0f);
        object->setPosition(object->position() + Vec3(0.0f, 0.0f, 0.2f));
        sim.update({{object->id(), effect, object->position(), object->rotation()}},
                   engine.time().time);
        std::vector<ParticleSprite> out;
        sim.sprites(object->id(), out);
        return out;
    }
};

TEST(Particles, SameFramesGiveTheSameParticles) {
    Rig a(true), b(true);
    for (int i = 0; i < 30; ++i) {
        b.engine.random().range(0, 100);  // the game drawing at random changes nothing here
        const auto pa = a.step();
        const auto pb = b.step();
        ASSERT_EQ(pa.size(), pb.size()) << "frame " << i;
        for (std::size_t k = 0; k < pa.size(); ++k) {
            EXPECT_EQ(pa[k].position, pb[k].position);
            EXPECT_EQ(pa[k].size, pb[k].size);
        }
    }
    EXPECT_GT(a.sim.liveCount(), 30);  // 100 per second living about half a second
}

TEST(Particles, OneShotEmitsForItsDurationThenFades) {
    Rig r(false);
    int most = 0;
    for (int i = 0; i < 30; ++i) most = std::max(most, int(r.step().size()));
    // 100 per second for 0.1 s: about ten particles, never more.
    EXPECT_GE(most, 9);
    EXPECT_LE(most, 12);
    for (int i = 0; i < 60; ++i) r.step();  // past duration + lifetime
    EXPECT_EQ(r.sim.liveCount(), 0);
}

TEST(Particles, StoppedEffectEmitsNoMore) {
    Rig r(true);
    for (int i = 0; i < 10; ++i) r.step();
    r.effect->stop();
    const int before = r.sim.liveCount();
    const int after = int(r.step().size());
    EXPECT_LE(after, before);
    for (int i = 0; i < 60; ++i) r.step();
    EXPECT_EQ(r.sim.liveCount(), 0);
}

}  // namespace
}  // namespace engine::gl
