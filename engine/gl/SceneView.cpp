// Gathering the drawable parts of the loaded scenes, with world matrices built along the walk.
#include "engine/gl/SceneView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Widgets.h"

namespace engine::gl {

// Flattens the loaded scenes into the lists drawn for one frame. gatherScene resets the view, then
// one Walker descends from the scene roots, multiplying local transforms into world matrices and
// queuing an item for each drawable component it accepts. The view has room for one camera and one
// light, so the first enabled one in walk order wins. PoseAnimator keeps its angles between frames
// and must be told to forget only after the whole walk. Sprite, label and effect items hold raw
// pointers, so the view must not outlive those components.
Mat4 ViewCamera::viewProjection(float aspect) const {
    const Mat4 world = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    // The engine's frame is left-handed with +z ahead; GL looks down -z. Mirroring z here is
    // the only place that knows.
    const Mat4 flip = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    // Near stays above zero and far at least twice near, so the depth terms of the projection do
    // not divide by zero.
    const float nearP = std::max(nearPlane, 1e-3f);
    const float farP = std::max(farPlane, nearP * 2.0f);
    const float a = std::max(aspect, 1e-3f);
    float fovY = glm::radians(std::clamp(fieldOfView, 1.0f, 170.0f));
    // A screen narrower than the reference one keeps its width of view and sees more above and
    // below, rather than less to the sides.
    const float referenceAspect = kReferenceWidth / kReferenceHeight;
    // With a 9:16 reference (0.5625), a field of view of 60 and an aspect of 0.5, this takes the
    // tangent of 30 degrees times 0.5625 / 0.5, about 0.65, which gives about 66 degrees. Very
    // thin viewports would approach 180, hence the cap on the next line.
    if (a < referenceAspect) fovY = 2.0f * std::atan(std::tan(0.5f * fovY) * referenceAspect / a);
    const Mat4 proj = glm::perspective(std::min(fovY, glm::radians(170.0f)), a, nearP, farP);
    return proj * flip * glm::inverse(world);
}

float PoseAnimator::roll(std::uint64_t id, float target, float rate, float dt) {
    auto it =
        std::find_if(mStates.begin(), mStates.end(), [&](const auto& s) { return s.first == id; });
    if (it == mStates.end()) {
        // A new object starts at 0 degrees, so it leans in from upright instead of jumping to its
        // target.
        mStates.push_back({id, State{}});
        it = mStates.end() - 1;
    }
    State& s = it->second;
    // The exponential makes the easing independent of frame length: two steps of dt / 2 land where
    // one of dt does. From 0 towards 30 at rate 10, a dt of 0.1 gives 30 * (1 - 1/e), about 19
    // degrees. A negative dt counts as 0 and moves nothing.
    s.degrees += (target - s.degrees) * (1.0f - std::exp(-rate * std::max(dt, 0.0f)));
    s.seen = true;
    return s.degrees;
}

void PoseAnimator::forgetUnseen() {
    // Erasing comes before the marks are reset, or every state would go. An object skipped for one
    // walk, or whose animator was disabled, loses its angle here and eases from 0 when it returns.
    std::erase_if(mStates, [](const auto& s) { return !s.second.seen; });
    for (auto& s : mStates) s.second.seen = false;
}

namespace {

struct Walker {
    PoseAnimator& poses;
    float dt;
    SceneView& out;
    bool lightFound = false;

    // Column c is the object's own axis in world space, with its scale as the length. An axis
    // scaled to nothing has no direction, so it comes back as zero rather than as a division by
    // zero.
    static Vec3 axis(const Mat4& m, int c) {
        const Vec3 v(m[c]);
        const float l = glm::length(v);
        return l > 1e-8f ? v / l : Vec3(0.0f);
    }

    void meshes(MeshRenderer& r, const Mat4& world) {
        if (!r.mesh) return;
        const Bounds b = r.mesh->bounds();
        // The column lengths are the scale along each axis. Extents of (1, 2, 2) at scale 2 become
        // (2, 4, 4), a radius of 6.
        const Vec3 s(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])),
                     glm::length(Vec3(world[2])));
        // Part i of the mesh is drawn with slot i; a part without a slot is not drawn, except
        // that a renderer with no slots at all still shows its mesh in the default look.
        const int parts = r.mesh->subMeshCount();
        const int slots = static_cast<int>(r.sharedMaterials.size());
        for (int i = 0; i < parts && (i < slots || (i == 0 && slots == 0)); ++i) {
            const SubMesh part = r.mesh->subMesh(i);
            if (part.indexCount == 0) continue;
            MeshItem item;
            item.mesh = r.mesh;
            item.material = slots > 0 ? r.sharedMaterials[static_cast<size_t>(i)] : nullptr;
            item.firstIndex = part.firstIndex;
            item.indexCount = part.indexCount;
            item.model = world;
            item.center = Vec3(world * Vec4(b.center, 1.0f));
            item.radius = glm::length(b.extents * s);
            out.meshes.push_back(std::move(item));
        }
    }

    void visit(GameObject& o, const Mat4& parentWorld, std::uint64_t group = 0) {
        if (!o.activeSelf() || o.isDestroyed() || !o.isLive()) return;
        // The nearest body wins: an object with its own Rigidbody replaces the group it inherited,
        // for itself and its subtree.
        if (o.getComponent<Rigidbody>()) group = o.id();
        Mat4 world = parentWorld * glm::translate(Mat4(1.0f), o.localPosition()) *
                     glm::mat4_cast(o.localRotation()) * glm::scale(Mat4(1.0f), o.localScale());
        const auto enabled = [](const Behaviour* b) { return b && b->enabled(); };
        // The roll multiplies on the right, so it turns about the object's own z axis and leaves
        // its position alone. Children are given this matrix and lean along.
        if (auto* a = o.getComponent<Animator>(); enabled(a)) {
            const float roll = poses.roll(o.id(), a->roll, a->rollRate, dt);
            if (roll != 0.0f)
                world = world * glm::rotate(Mat4(1.0f), glm::radians(roll), Vec3(0, 0, 1));
        }
        const Vec3 position(world[3]);
        for (const auto& c : o.components()) {
            Component* comp = c.get();
            if (comp->isDestroyed()) continue;
            if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
                if (r->enabled()) meshes(*r, world);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                // A disabled camera does not claim the place, so a later enabled one can still
                // take it.
                if (cam->enabled() && !out.camera.found) {
                    out.camera.found = true;
                    // The offset turns with the object but is not scaled. The rotation is read
                    // from the object, not from `world`, so the roll added above is not in it.
                    out.camera.position = position + o.rotation() * cam->drawOffset;
                    out.camera.rotation = o.rotation();
                    out.camera.fieldOfView = cam->fieldOfView;
                    out.camera.nearPlane = cam->nearPlane;
                    out.camera.farPlane = cam->farPlane;
                    out.camera.background = cam->background;
                }
            } else if (auto* l = dynamic_cast<DirectionalLight*>(comp)) {
                if (l->enabled() && !lightFound) {
                    lightFound = true;
                    const Vec3 f = axis(world, 2);
                    // The light shines along its +z axis, so the way towards it is the opposite. A
                    // z axis scaled to nothing falls back to straight up.
                    out.light.towardsLight = glm::length(f) > 0.0f ? -f : Vec3(0, 1, 0);
                    out.light.color = Vec3(l->color) * l->intensity;
                    out.light.ambient = Vec3(l->ambient);
                }
            } else if (auto* s = dynamic_cast<SpriteRenderer*>(comp)) {
                if (s->enabled()) {
                    // Mirroring is already in the axes, so the size drops its sign: an x scale of
                    // -2 gives a reversed right axis and a width scale of 2, not a second flip.
                    const Vec3 ls = o.lossyScale();
                    out.sprites.push_back({s, position, axis(world, 0), axis(world, 1),
                                           Vec2(std::abs(ls.x), std::abs(ls.y)), group});
                }
            } else if (auto* t = dynamic_cast<TextLabel*>(comp)) {
                if (t->enabled() && !t->text.empty()) {
                    out.labels.push_back({t, position, axis(world, 0), axis(world, 1),
                                          std::abs(o.lossyScale().y), group});
                }
            } else if (auto* p = dynamic_cast<ParticleEffect*>(comp)) {
                if (p->enabled()) out.effects.push_back({o.id(), p, position, o.rotation()});
            }
        }
        for (GameObject* child : o.children()) visit(*child, world, group);
    }
};

}  // namespace

void SceneView::clearItems() {
    meshes.clear();
    sprites.clear();
    labels.clear();
    effects.clear();
}

void gatherScene(Engine& engine, PoseAnimator& poses, float dt, SceneView& out) {
    out.clearItems();
    out.camera = ViewCamera{};
    out.light = ViewLight{};
    // A default sun for scenes without an enabled DirectionalLight; the walk overwrites it when it
    // finds one.
    const Vec3 sun = quatFromEuler(Vec3(50.0f, -30.0f, 0.0f)) * Vec3(0, 0, 1);
    out.light.towardsLight = -sun;
    out.light.color = Vec3(1.0f, 0.97f, 0.92f);
    // One Walker serves all scenes, so a light found in an earlier scene keeps later ones from
    // replacing it.
    Walker w{poses, dt, out};
    for (const SceneRecord& s : engine.scenes())
        for (GameObject* root : s.roots) w.visit(*root, Mat4(1.0f));
    poses.forgetUnseen();
}

}  // namespace engine::gl
