// Copies of materials, so that one object can be recoloured without touching the others.
#include "engine/render/Material.h"

namespace engine {

void Material::copyPropertiesFrom(const Material& other) {
    if (&other == this) return;
    shader = other.shader;
    color = other.color;
    texture = other.texture;
    transparent = other.transparent;
    floats = other.floats;
    vectors = other.vectors;
}

std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>();
    m->copyPropertiesFrom(*this);
    m->setAssetName(assetName());
    return m;
}

}  // namespace engine
