// What the scenes ask to be drawn: meshes, sprites, 3D text labels, particles, animators, cameras.
// Data only here; the desktop front end draws it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Behaviour {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;  // slots, as set in the scene
    bool castShadows = false;

    int materialCount() const { return static_cast<int>(sharedMaterials.size()); }
    // This object's own copy of the material in `slot` (made on first use, so that
    // changing it affects no other renderer); nullptr for a slot that does not exist.
    std::shared_ptr<Material> material(int slot = 0);
    void setSharedMaterial(int slot, std::shared_ptr<Material> m);  // grows the slots if needed
    // World-space bounds of the mesh under this object's placement.
    Bounds worldBounds() const;
    // Whether `slot` holds this object's own copy (made by material()).
    bool ownsMaterial(int slot) const;

private:
    std::vector<bool> mOwnSlots;  // per slot: the material there is this renderer's own copy
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    static constexpr const char* kTypeName = "SkinnedMeshRenderer";
};

class SpriteRenderer : public Behaviour {
public:
    static constexpr const char* kTypeName = "SpriteRenderer";
    std::shared_ptr<Sprite> sprite;
    Vec4 color{1.0f};
    Vec2 size{1.0f, 1.0f};  // world units
    bool billboard = true;
    bool keepOnScreen = false;  // a billboard slid back inside the screen's edges, never cut
    bool onTop = false;         // drawn after everything else in the world, over it
    // A billboard never drawn taller than this share of the screen's height (0: no limit), so
    // that one passing right by the camera does not fill the screen.
    float maxScreenHeight = 0.0f;
};

// Text floating in the world (a racer's name or rank above its head).
class TextLabel : public Behaviour {
public:
    static constexpr const char* kTypeName = "TextLabel";
    std::string text;
    float fontSize = 1.0f;  // world units per line
    Vec4 color{1.0f};
    bool billboard = true;
    bool keepOnScreen = false;  // a billboard slid back inside the screen's edges, never cut
    bool onTop = false;         // drawn after everything else in the world, over it
    // A billboard never drawn taller than this share of the screen's height (0: no limit), so
    // that one passing right by the camera does not fill the screen.
    float maxScreenHeight = 0.0f;
};

class ParticleEffect : public Behaviour {
public:
    static constexpr const char* kTypeName = "ParticleEffect";
    bool playOnEnable = true;
    bool looping = true;
    float rate = 20.0f;  // particles per second
    float lifetime = 0.6f;
    float speed = 2.0f;
    float size = 0.3f;
    Vec4 color{1.0f};
    Vec3 direction{0.0f, 1.0f, -1.0f};
    float spread = 30.0f;   // degrees
    float duration = 0.5f;  // seconds of emission of a non-looping effect

    // `withChildren` also plays or stops every particle effect below this object. Playing an
    // effect that plays already changes nothing (its emission goes on from when it began).
    void play(bool withChildren = true);
    void stop(bool withChildren = true);
    // From play() until stop(); a non-looping effect also ends once its last particle has
    // faded (`duration` + `lifetime` after it began).
    bool isPlaying() const;
    bool isEmitting() const;  // playing, and (if not looping) within `duration`
    double startedAt() const { return mStartedAt; }

    void onEnable() override;
    void onDisable() override;

private:
    bool mPlaying = false;
    double mStartedAt = 0.0;
};

class Animator : public Behaviour {
public:
    static constexpr const char* kTypeName = "Animator";
    std::string controller;  // which motion set the object's animation belongs to
    // The pose the renderer eases the object towards: a roll about its forward axis in degrees
    // (positive lifts the right side, so the top goes left), approached at `rollRate` per second.
    float roll = 0.0f;
    float rollRate = 8.0f;
    void setInteger(const std::string& name, int value) { mInts[name] = value; }
    int getInteger(const std::string& name) const {
        auto it = mInts.find(name);
        return it == mInts.end() ? 0 : it->second;
    }
    const std::map<std::string, int>& integers() const { return mInts; }

private:
    std::map<std::string, int> mInts;
};

class Camera : public Behaviour {
public:
    static constexpr const char* kTypeName = "Camera";
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    Vec4 background{0.45f, 0.75f, 0.95f, 1.0f};
    // Added to the camera's position, in its own axes, only when a frame is drawn (a shake):
    // the object's transform and everything that reads it stay as they are.
    Vec3 drawOffset{0.0f};
};

// A light for the whole scene: one direction plus ambient.
class DirectionalLight : public Behaviour {
public:
    static constexpr const char* kTypeName = "DirectionalLight";
    Vec4 color{1.0f};
    float intensity = 1.0f;
    Vec4 ambient{0.4f, 0.4f, 0.45f, 1.0f};
};

}  // namespace engine
