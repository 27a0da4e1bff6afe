// Global shader values by property identifier, which every shader reads under the same name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/render/Atmosphere.h"

namespace engine {

class ShaderGlobals : public EngineModule {
public:
    // The same name always gives the same identifier.
    int propertyId(std::string_view name);
    const std::string& propertyName(int id) const;
    // Setting an id that propertyId never gave out changes nothing.
    void setFloat(int id, float v);
    void setVector(int id, const Vec4& v);
    float getFloat(int id) const;  // 0 when never set
    Vec4 getVector(int id) const;  // (0,0,0,0) when never set
    bool hasFloat(int id) const;
    bool hasVector(int id) const;
    // Everything set so far, by id, for the renderer to hand to its shaders.
    const std::map<int, float>& floats() const { return mFloats; }
    const std::map<int, Vec4>& vectors() const { return mVectors; }
    // Sky, fog and light for the renderer; until set, it derives them from the camera's
    // background and the scene's light. Kept until set again, like the values above.
    void setAtmosphere(const Atmosphere& a) { mAtmosphere = a; }
    const std::optional<Atmosphere>& atmosphere() const { return mAtmosphere; }

private:
    bool isIssued(int id) const;

    std::vector<std::string> mNames;
    std::map<int, float> mFloats;
    std::map<int, Vec4> mVectors;
    std::optional<Atmosphere> mAtmosphere;
};

}  // namespace engine
