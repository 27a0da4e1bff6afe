// The stage's look handed on each frame: the air to the renderer, the water to its shaders.
#include "game/course/StageLook.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/EngineSetup.h"

namespace game {

void StageLook::onEnable() {
    engine::ShaderGlobals& globals = engine::shaderGlobals(engine());
    mWaterColorId = globals.propertyId(kWaterColor);
    mWaterDeepId = globals.propertyId(kWaterDeep);
    mWaterPatternId = globals.propertyId(kWaterPattern);
    mFoamColorId = globals.propertyId(kFoamColor);
    // At once as well: the first frame of the stage is drawn in its own light.
    publish();
}

void StageLook::onFrame() { publish(); }

void StageLook::publish() {
    engine::ShaderGlobals& globals = engine::shaderGlobals(engine());
    engine::Atmosphere air;
    air.zenith = engine::Vec3(SkyZenith);
    air.horizon = engine::Vec3(SkyHorizon);
    air.fogColor = engine::Vec3(FogColor);
    air.fogDistance = FogDistance;
    const float up = glm::radians(SunHeight), turn = glm::radians(SunTurn);
    // Towards the sun: up by its height, and from behind the camera (-z) turned about y.
    air.towardsLight =
        engine::Vec3(std::cos(up) * std::sin(turn), std::sin(up), -std::cos(up) * std::cos(turn));
    air.lightColor = engine::Vec3(LightColor) * LightIntensity;
    air.ambient = engine::Vec3(Ambient);
    globals.setAtmosphere(air);
    globals.setVector(mWaterColorId, WaterColor);
    globals.setVector(mWaterDeepId, WaterDeep);
    globals.setVector(mWaterPatternId, WaterPattern);
    globals.setVector(mFoamColorId, FoamColor);
}

void StageLook::registerType(engine::TypeRegistry& types) {
    types.component<StageLook>(kTypeName)
        .field("SkyZenith", &StageLook::SkyZenith)
        .field("SkyHorizon", &StageLook::SkyHorizon)
        .field("FogColor", &StageLook::FogColor)
        .field("FogDistance", &StageLook::FogDistance)
        .field("LightColor", &StageLook::LightColor)
        .field("LightIntensity", &StageLook::LightIntensity)
        .field("Ambient", &StageLook::Ambient)
        .field("SunHeight", &StageLook::SunHeight)
        .field("SunTurn", &StageLook::SunTurn)
        .field("WaterColor", &StageLook::WaterColor)
        .field("WaterDeep", &StageLook::WaterDeep)
        .field("WaterPattern", &StageLook::WaterPattern)
        .field("FoamColor", &StageLook::FoamColor);
}

}  // namespace game
