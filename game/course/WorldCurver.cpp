// The three global shader values, written every frame.
#include "game/course/WorldCurver.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/EngineSetup.h"

namespace game {

// Looks the ids up by name once per enabling; onFrame writes through them, so this has to run
// first.
void WorldCurver::onEnable() {
    engine::ShaderGlobals& globals = engine::shaderGlobals(engine());
    m_CurveStrengthID = globals.propertyId(kCurvatureStrength);
    m_origin = globals.propertyId(kOrigin);
    m_FlatThreshold = globals.propertyId(kFlatThreshold);
}

// Reads the position and both fields anew each frame, so moving the object shifts the bend's
// origin and a changed field shows from the next frame. The origin is sent as four components with
// w set to 0.
void WorldCurver::onFrame() {
    const engine::Vec3 p = gameObject().position();
    engine::ShaderGlobals& globals = engine::shaderGlobals(engine());
    globals.setFloat(m_CurveStrengthID, curveStrength);
    globals.setVector(m_origin, engine::Vec4(p.x, p.y, p.z, 0.0f));
    globals.setFloat(m_FlatThreshold, FlatThreshold);
}

void WorldCurver::registerType(engine::TypeRegistry& types) {
    types.component<WorldCurver>(kTypeName)
        .field("curveStrength", &WorldCurver::curveStrength)
        .field("FlatThreshold", &WorldCurver::FlatThreshold);
}

}  // namespace game
