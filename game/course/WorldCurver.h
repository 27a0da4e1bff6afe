// Publishes the bend of the world to every shader: strength, origin and flat threshold.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class WorldCurver : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "WorldCurver";
    // The global shader values it writes; the world's shaders (assets/shaders/bend.glsl) read
    // them as uniforms of these names.
    static constexpr const char* kCurvatureStrength = "_CurvatureStrength";
    static constexpr const char* kOrigin = "_Origin";
    static constexpr const char* kFlatThreshold = "_FlatThreshold";
    float curveStrength = 0.01f;  // the editor's slider runs from -0.1 to 0.1
    float FlatThreshold = 0.0f;

    void onEnable() override;
    void onFrame() override;
    static void registerType(engine::TypeRegistry& types);

private:
    int m_CurveStrengthID = 0;
    int m_origin = 0;
    int m_FlatThreshold = 0;
};

}  // namespace game
