// Billboard particles of every playing ParticleEffect, simulated on the CPU from game time.
//
// Each effect draws from its own generator (seeded from its object's id and the particle's
// number), and a particle's place is a closed-form function of its birth, so the same sequence
// of frame times always gives the same particles, whatever else the game draws at random.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class ParticleEffect;
}

namespace engine::gl {

struct Particle {
    Vec3 origin{0.0f};    // where it was emitted, world
    Vec3 velocity{0.0f};  // at birth, world units per second
    double born = 0.0;
    float life = 1.0f;
    float size = 0.3f;
    Vec4 color{1.0f};
};

// What the simulator needs to know of one effect this frame.
struct EmitterState {
    std::uint64_t id = 0;  // the object's id: stable for the effect's life
    const ParticleEffect* effect = nullptr;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// A live particle evaluated at the current time, ready to draw.
struct ParticleSprite {
    Vec3 position{0.0f};
    float size = 0.0f;
    Vec4 color{1.0f};
};

class ParticleSimulator {
public:
    // Velocity decays by this factor per second (splashes slow down as they spread).
    static constexpr float kDrag = 1.6f;

    // Brings every effect to game time `now`: playing effects emit `rate` particles per second
    // (a one-shot one for its `duration` only), particles past their life go. Effects missing
    // from `emitters` are dropped with their particles.
    void update(const std::vector<EmitterState>& emitters, double now);
    // The live particles of effect `id` at the time of the last update.
    void sprites(std::uint64_t id, std::vector<ParticleSprite>& out) const;
    int liveCount() const;

private:
    struct Track {
        double startedAt = -1.0;  // the effect's play start this track follows
        std::uint64_t emitted = 0;
        double lastTime = 0.0;
        Vec3 lastPosition{0.0f};
        bool playing = false;
        std::uint64_t update = 0;  // the last update that saw its effect
        std::vector<Particle> particles;
    };
    void emit(Track& t, const EmitterState& e, double at, const Vec3& where);
    std::unordered_map<std::uint64_t, Track> mTracks;
    double mNow = 0.0;
    std::uint64_t mUpdate = 0;
};

}  // namespace engine::gl
