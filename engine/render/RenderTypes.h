// Registration of the renderers' serialisable fields.
#pragma once

namespace engine {

class TypeRegistry;

// MeshRenderer, SkinnedMeshRenderer, SpriteRenderer, TextLabel, ParticleEffect, Animator,
// Camera and DirectionalLight. Materials are assets read by the resource loader, not records.
void registerRenderTypes(TypeRegistry& types);

}  // namespace engine
