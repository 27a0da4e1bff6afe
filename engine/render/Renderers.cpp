// Per-object material copies, world bounds and particle effect playing.
#include "engine/render/Renderers.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

// ---------------------------------------------------------------- MeshRenderer

std::shared_ptr<Material> MeshRenderer::material(int slot) {
    if (slot < 0 || slot >= materialCount()) return nullptr;
    const auto i = static_cast<size_t>(slot);
    // sharedMaterials can grow without the flags, so they catch up here; new slots start as
    // shared.
    if (mOwnSlots.size() < sharedMaterials.size()) mOwnSlots.resize(sharedMaterials.size(), false);
    if (!mOwnSlots[i]) {
        // The copy replaces the shared material in this slot, once; later calls return it.
        const auto& shared = sharedMaterials[i];
        // An empty slot gets a default material, so a valid slot never returns null. A clone still
        // points to the same texture as the original.
        sharedMaterials[i] = shared ? shared->clone() : std::make_shared<Material>();
        mOwnSlots[i] = true;
    }
    return sharedMaterials[i];
}

void MeshRenderer::setSharedMaterial(int slot, std::shared_ptr<Material> m) {
    if (slot < 0) return;
    const auto i = static_cast<size_t>(slot);
    // Slots skipped by the growth stay null: setting slot 3 of an empty list leaves 0 to 2 empty.
    if (sharedMaterials.size() <= i) sharedMaterials.resize(i + 1);
    if (mOwnSlots.size() < sharedMaterials.size()) mOwnSlots.resize(sharedMaterials.size(), false);
    sharedMaterials[i] = std::move(m);
    // Clearing the flag makes the next material() call copy the new material instead of handing
    // out the shared one for editing.
    mOwnSlots[i] = false;
}

bool MeshRenderer::ownsMaterial(int slot) const {
    // The flags may be fewer than the materials; a slot without a flag is not owned.
    return slot >= 0 && static_cast<size_t>(slot) < mOwnSlots.size() &&
           mOwnSlots[static_cast<size_t>(slot)];
}

Bounds MeshRenderer::worldBounds() const {
    const GameObject& o = gameObject();
    if (!mesh || mesh->positions.empty()) return {o.position(), Vec3(0.0f)};
    const Bounds local = mesh->bounds();
    const Mat4 m = o.localToWorld();
    Vec3 lo(0.0f), hi(0.0f);
    // All eight corners are transformed because a rotation can make any of them the outermost. The
    // bits of corner pick the signs: 5 is binary 101, giving (+,-,+).
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                        (corner & 4) ? 1.0f : -1.0f);
        const Vec3 p = Vec3(m * Vec4(local.center + local.extents * sign, 1.0f));
        // The first corner replaces the zero start values, which would otherwise pull the world
        // origin into the box.
        lo = corner == 0 ? p : glm::min(lo, p);
        hi = corner == 0 ? p : glm::max(hi, p);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// ---------------------------------------------------------------- ParticleEffect

namespace {

// Every particle effect on `o` and below it.
void collectEffects(GameObject& o, std::vector<ParticleEffect*>& out) {
    for (auto* p : o.getComponents<ParticleEffect>()) out.push_back(p);
    for (GameObject* c : o.children()) collectEffects(*c, out);
}

std::vector<ParticleEffect*> effectsFrom(ParticleEffect& self, bool withChildren) {
    std::vector<ParticleEffect*> out;
    if (withChildren)
        collectEffects(self.gameObject(), out);
    else
        out.push_back(&self);
    return out;
}

}  // namespace

void ParticleEffect::play(bool withChildren) {
    for (ParticleEffect* p : effectsFrom(*this, withChildren)) {
        // An effect on an inactive object shows nothing; it plays when enabled, if so set.
        if (!p->isActiveAndEnabled() || p->isPlaying()) continue;
        p->mPlaying = true;
        // Effects still playing were skipped above and keep their start time; one that has run out
        // gets a new one, even though its flag was still set.
        p->mStartedAt = p->engine().time().time;
    }
}

void ParticleEffect::stop(bool withChildren) {
    // Clearing the flag ends isPlaying() at once, without waiting out the lifetime.
    for (ParticleEffect* p : effectsFrom(*this, withChildren)) p->mPlaying = false;
}

bool ParticleEffect::isPlaying() const {
    if (!mPlaying) return false;
    if (looping) return true;
    const double age = engine().time().time - mStartedAt;
    // The last particles outlive the emission: with duration 2 and lifetime 1 the effect plays for
    // 3 seconds but emits for the first 2.
    return age < static_cast<double>(std::max(0.0f, duration) + std::max(0.0f, lifetime));
}

bool ParticleEffect::isEmitting() const {
    if (!mPlaying) return false;
    if (looping) return true;
    return engine().time().time - mStartedAt < static_cast<double>(std::max(0.0f, duration));
}

void ParticleEffect::onEnable() {
    // Starts this effect alone; effects on children follow their own playOnEnable. play() skips a
    // component that is not active and enabled, so it must already count as such here.
    if (playOnEnable) play(false);
}

// Enabling again does not resume the old run; without playOnEnable the effect waits for play().
void ParticleEffect::onDisable() { mPlaying = false; }

}  // namespace engine
