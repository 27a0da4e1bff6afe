// Materials, textures and sprites: what a renderer draws with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace engine {

class Texture : public Asset {
public:
    static constexpr const char* kAssetType = "Texture";
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
};

class Sprite : public Asset {
public:
    static constexpr const char* kAssetType = "Sprite";
    std::shared_ptr<Texture> texture;
    Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 within the texture
};

class Material : public Asset {
public:
    static constexpr const char* kAssetType = "Material";
    static constexpr const char* kDefaultShader = "lit";
    // The shader program the renderer draws with: shaders/NAME.json in the assets. One that is
    // missing or fails to build draws as kDefaultShader.
    std::string shader = kDefaultShader;
    Vec4 color{1.0f};
    std::shared_ptr<Texture> texture;
    bool transparent = false;
    // Values for the program's uniforms of the same names. They stay set on the program until
    // another material of it sets them again, so the materials of one program give the same names.
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;

    // Takes over every property of `other` (shader, colour, texture, values) but not its name.
    void copyPropertiesFrom(const Material& other);
    std::shared_ptr<Material> clone() const;
};

}  // namespace engine
