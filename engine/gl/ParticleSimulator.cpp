// Emission, ageing and closed-form motion of particles.
#include "engine/gl/ParticleSimulator.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderers.h"

namespace engine::gl {

namespace {

constexpr std::uint64_t kMaxPerFrame = 2000;  // a huge rate or a long stall emits no more

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Draws of one particle: a tiny counter-based generator, so particle n is the same whatever
// happened to particles before it.
struct Draws {
    std::uint64_t state;
    float next() {  // 0..1
        state = splitmix(state);
        return float(state >> 40) / float(1ull << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

Vec3 anyPerpendicular(const Vec3& d) {
    const Vec3 other = std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::normalize(glm::cross(d, other));
}

}  // namespace

void ParticleSimulator::emit(Track& t, const EmitterState& e, double at, const Vec3& where) {
    const ParticleEffect& fx = *e.effect;
    Draws r{splitmix(e.id * 0x100000001B3ull) ^ splitmix(t.emitted)};
    ++t.emitted;
    Vec3 dir = glm::length(fx.direction) > 1e-6f ? glm::normalize(fx.direction) : Vec3(0, 1, 0);
    dir = e.rotation * dir;
    // A direction inside the cone of half-angle `spread` around dir, uniform over the cap.
    const float half = glm::radians(std::clamp(fx.spread, 0.0f, 180.0f));
    const float cosT = 1.0f - r.next() * (1.0f - std::cos(half));
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = r.range(0.0f, 6.2831853f);
    const Vec3 u = anyPerpendicular(dir);
    const Vec3 v = glm::cross(dir, u);
    const Vec3 d = dir * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
    Particle p;
    p.origin = where;
    p.velocity = d * (fx.speed * r.range(0.75f, 1.25f));
    p.born = at;
    p.life = std::max(0.01f, fx.lifetime * r.range(0.8f, 1.2f));
    p.size = fx.size * r.range(0.75f, 1.25f);
    p.color = fx.color;
    t.particles.push_back(p);
}

void ParticleSimulator::update(const std::vector<EmitterState>& emitters, double now) {
    // Tracks are updated where they are, so a frame allocates only for an effect seen the first
    // time. An id given twice keeps the first emitter's track that lives on.
    ++mUpdate;
    const auto lives = [](const Track& t) { return t.playing || !t.particles.empty(); };
    for (const EmitterState& e : emitters) {
        if (!e.effect) continue;
        Track& t = mTracks[e.id];
        if (t.update == mUpdate && lives(t)) continue;
        t.update = mUpdate;
        const ParticleEffect& fx = *e.effect;
        const bool playing = fx.isPlaying();
        // A new play (or the first sight of a playing effect) starts emission from scratch.
        if (playing && (!t.playing || fx.startedAt() != t.startedAt)) {
            t.startedAt = fx.startedAt();
            t.emitted = 0;
            t.lastTime = std::max(fx.startedAt(), mNow);
            t.lastPosition = e.position;
            // Room for as many as can be alive at once (lives vary by a fifth), in one go.
            const double alive = double(fx.rate) * double(fx.lifetime) * 1.2 + 1.0;
            t.particles.reserve(std::size_t(std::clamp(alive, 0.0, double(kMaxPerFrame))));
        }
        // A one-shot effect emits for `duration` after it began, a looping one for as long as it
        // plays.
        const double emitEnd = fx.looping ? now : std::min(now, t.startedAt + double(fx.duration));
        if (playing && fx.rate > 0.0f) {
            // Emission instants lie on a fixed grid from the play start; the emitter's place is
            // interpolated between the last frame and this one, so trails stay continuous.
            const double period = 1.0 / double(fx.rate);
            const double span = now - t.lastTime;
            std::uint64_t made = 0;
            for (;;) {
                const double at = t.startedAt + double(t.emitted) * period;
                if (at > emitEnd || made >= kMaxPerFrame) break;
                if (at < t.lastTime) {  // instants before we started watching are skipped
                    ++t.emitted;
                    continue;
                }
                const float f = span > 0.0 ? float((at - t.lastTime) / span) : 1.0f;
                emit(t, e, at, lerp(t.lastPosition, e.position, f));
                ++made;
            }
        }
        t.playing = playing;
        t.lastTime = now;
        t.lastPosition = e.position;
        std::erase_if(t.particles, [&](const Particle& p) { return now - p.born >= p.life; });
    }
    std::erase_if(mTracks, [&](const auto& entry) {
        return entry.second.update != mUpdate || !lives(entry.second);
    });
    mNow = now;
}

void ParticleSimulator::sprites(std::uint64_t id, std::vector<ParticleSprite>& out) const {
    auto it = mTracks.find(id);
    if (it == mTracks.end()) return;
    for (const Particle& p : it->second.particles) {
        const float age = float(std::max(0.0, mNow - p.born));
        const float k = age / p.life;
        // Position under linear drag: x(a) = x0 + v0 (1 - e^(-c a)) / c.
        const float travelled = (1.0f - std::exp(-kDrag * age)) / kDrag;
        ParticleSprite s;
        s.position = p.origin + p.velocity * travelled;
        s.size = p.size * (1.0f + 0.6f * k);
        s.color = p.color;
        s.color.a *= (1.0f - k) * std::min(1.0f, age * 30.0f + 0.3f);
        out.push_back(s);
    }
}

int ParticleSimulator::liveCount() const {
    int n = 0;
    for (const auto& [id, t] : mTracks) n += int(t.particles.size());
    return n;
}

}  // namespace engine::gl
