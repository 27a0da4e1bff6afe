// What a stage looks like: its sky, fog, light and water. The stage carries it and hands it to
// the renderer and to the water's shaders every frame, so loading a level changes the place.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class StageLook : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "StageLook";
    // The global shader values it writes; assets/shaders/water.frag and foam.frag read them.
    static constexpr const char* kWaterColor = "_WaterColor";
    static constexpr const char* kWaterDeep = "_WaterDeep";
    static constexpr const char* kWaterPattern = "_WaterPattern";
    static constexpr const char* kFoamColor = "_FoamColor";

    engine::Vec4 SkyZenith{0.38f, 0.64f, 0.95f, 1.0f};
    engine::Vec4 SkyHorizon{0.72f, 0.87f, 0.98f, 1.0f};
    engine::Vec4 FogColor{0.72f, 0.87f, 0.98f, 1.0f};
    float FogDistance = 300.0f;
    engine::Vec4 LightColor{1.0f, 0.97f, 0.9f, 1.0f};
    float LightIntensity = 1.1f;
    engine::Vec4 Ambient{0.45f, 0.5f, 0.58f, 1.0f};
    float SunHeight = 50.0f;  // degrees above the horizon
    float SunTurn = -30.0f;   // degrees about the up axis, 0 behind the camera
    engine::Vec4 WaterColor{0.08f, 0.52f, 0.86f, 1.0f};  // near, looking down into it
    engine::Vec4 WaterDeep{0.03f, 0.3f, 0.62f, 1.0f};    // far, and the troughs of a swell
    // How the surface is patterned: glints, caustic ripples, whitecaps, and the scale of all.
    engine::Vec4 WaterPattern{1.0f, 0.0f, 0.0f, 1.0f};
    engine::Vec4 FoamColor{0.96f, 0.98f, 1.0f, 1.0f};

    void onEnable() override;
    void onFrame() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void publish();

    int mWaterColorId = 0;
    int mWaterDeepId = 0;
    int mWaterPatternId = 0;
    int mFoamColorId = 0;
};

}  // namespace game
