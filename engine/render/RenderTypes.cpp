// Registration of the renderers' serialisable fields.
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderers.h"

namespace engine {

namespace {

// Ties the field names used in serialised data to the members of the drawing components. Each
// `types.component<T>(name)` call yields a builder, and the chained `field` calls add one name and
// member pointer at a time. Only members listed here are reachable by name, so a new setting needs
// its own line. The two mesh renderers share this template, because the skinned one inherits its
// members but is registered under its own type name.
template <class R>
void meshRendererFields(TypeBuilder<R> b) {
    b.field("mesh", &R::mesh)
        .field("sharedMaterials", &R::sharedMaterials)
        .field("castShadows", &R::castShadows);
}

}  // namespace

void registerRenderTypes(TypeRegistry& types) {
    meshRendererFields(types.component<MeshRenderer>(MeshRenderer::kTypeName));
    meshRendererFields(types.component<SkinnedMeshRenderer>(SkinnedMeshRenderer::kTypeName));

    // The last four names are repeated for TextLabel below. The two classes share no base that
    // holds these members, so a change to one list has to be made in the other as well.
    types.component<SpriteRenderer>(SpriteRenderer::kTypeName)
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("billboard", &SpriteRenderer::billboard)
        .field("keepOnScreen", &SpriteRenderer::keepOnScreen)
        .field("onTop", &SpriteRenderer::onTop)
        .field("maxScreenHeight", &SpriteRenderer::maxScreenHeight);

    types.component<TextLabel>(TextLabel::kTypeName)
        .field("text", &TextLabel::text)
        .field("fontSize", &TextLabel::fontSize)
        .field("color", &TextLabel::color)
        .field("billboard", &TextLabel::billboard)
        .field("keepOnScreen", &TextLabel::keepOnScreen)
        .field("onTop", &TextLabel::onTop)
        .field("maxScreenHeight", &TextLabel::maxScreenHeight);

    // Settings only: whether the effect is playing and when it began are private run state and get
    // no name here.
    types.component<ParticleEffect>(ParticleEffect::kTypeName)
        .field("playOnEnable", &ParticleEffect::playOnEnable)
        .field("looping", &ParticleEffect::looping)
        .field("rate", &ParticleEffect::rate)
        .field("lifetime", &ParticleEffect::lifetime)
        .field("speed", &ParticleEffect::speed)
        .field("size", &ParticleEffect::size)
        .field("color", &ParticleEffect::color)
        .field("direction", &ParticleEffect::direction)
        .field("spread", &ParticleEffect::spread)
        .field("duration", &ParticleEffect::duration);

    // `roll` and the named integers are left out, so they start from their defaults and are set by
    // code.
    types.component<Animator>(Animator::kTypeName)
        .field("controller", &Animator::controller)
        .field("rollRate", &Animator::rollRate);

    // `drawOffset` is not listed, since it is a per-frame shake and not part of a camera's
    // settings.
    types.component<Camera>(Camera::kTypeName)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearPlane", &Camera::nearPlane)
        .field("farPlane", &Camera::farPlane)
        .field("background", &Camera::background);

    types.component<DirectionalLight>(DirectionalLight::kTypeName)
        .field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("ambient", &DirectionalLight::ambient);
}

}  // namespace engine
