// What the renderer gathered from the loaded scenes for one frame: camera, light, and items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Engine;
class Material;
class Mesh;
class SpriteRenderer;
class TextLabel;
class ParticleEffect;
}  // namespace engine

namespace engine::gl {

struct ViewCamera {
    bool found = false;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    Vec4 background{0.45f, 0.75f, 0.95f, 1.0f};
    Vec3 forward() const { return rotation * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation * Vec3(0, 1, 0); }
    // Engine world to GL clip space for a viewport of `aspect` (width / height). fieldOfView is
    // the vertical one of a 9:16 viewport; a narrower one keeps that width of view.
    Mat4 viewProjection(float aspect) const;
};

struct ViewLight {
    Vec3 towardsLight{0.0f, 1.0f, 0.0f};  // unit, engine world
    Vec3 color{1.0f};                     // colour times intensity
    Vec3 ambient{0.4f, 0.4f, 0.45f};
};

struct MeshItem {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::uint32_t firstIndex = 0;  // the part of the mesh this material draws
    std::uint32_t indexCount = 0;
    Mat4 model{1.0f};
    Vec3 center{0.0f};  // world centre of the bounds, for sorting and culling
    float radius = 0.0f;
};

struct SpriteItem {
    const SpriteRenderer* sprite = nullptr;
    Vec3 position{0.0f};
    Vec3 right{1, 0, 0}, up{0, 1, 0};  // the object's own axes, for non-billboards
    Vec2 scale{1.0f};
    // The body the item rides on (the id of the nearest object up the hierarchy with a
    // rigidbody, 0 for none): a racer's name, flag and rank move together on the screen.
    std::uint64_t group = 0;
};

struct LabelItem {
    const TextLabel* label = nullptr;
    Vec3 position{0.0f};
    Vec3 right{1, 0, 0}, up{0, 1, 0};
    float scale = 1.0f;
    std::uint64_t group = 0;  // as SpriteItem::group
};

struct EffectItem {
    std::uint64_t id = 0;
    const ParticleEffect* effect = nullptr;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct SceneView {
    ViewCamera camera;
    ViewLight light;
    std::vector<MeshItem> meshes;
    std::vector<SpriteItem> sprites;
    std::vector<LabelItem> labels;
    std::vector<EffectItem> effects;
    // Lets go of the items (and the assets they hold) but keeps the lists' memory for the next
    // frame; camera and light are left as they are.
    void clearItems();
};

// Poses of animated objects: an Animator's roll, eased over time towards what the game set.
class PoseAnimator {
public:
    // The roll of object `id` this frame after easing by `dt` towards `target` degrees at
    // `rate` per second.
    float roll(std::uint64_t id, float target, float rate, float dt);
    void forgetUnseen();  // drops objects not asked about since the last call

private:
    struct State {
        float degrees = 0.0f;
        bool seen = false;
    };
    std::vector<std::pair<std::uint64_t, State>> mStates;
};

// Walks every loaded scene (in load order, roots and children in order, inactive subtrees
// skipped) and collects what is to be drawn into `out`, which starts afresh (its lists keep their
// memory). `dt` eases the animators' leans.
void gatherScene(Engine& engine, PoseAnimator& poses, float dt, SceneView& out);

}  // namespace engine::gl
