// Global shader values by property identifier.
#include "engine/render/ShaderGlobals.h"

#include <algorithm>

namespace engine {

// Gives each name a small integer id and stores float and vector values under those ids. An id is
// the name's index in mNames, which only ever grows at its end, so an id stays valid: the first
// name gets 0, the next new one 1. Setters drop unissued ids and getters fall back to zero.
int ShaderGlobals::propertyId(std::string_view name) {
    auto it = std::find(mNames.begin(), mNames.end(), name);
    if (it != mNames.end()) return static_cast<int>(it - mNames.begin());
    mNames.emplace_back(name);
    return static_cast<int>(mNames.size()) - 1;
}

const std::string& ShaderGlobals::propertyName(int id) const {
    // Static, so that the reference returned for an unissued id outlives the call.
    static const std::string kUnknown;
    return isIssued(id) ? mNames[static_cast<size_t>(id)] : kUnknown;
}

bool ShaderGlobals::isIssued(int id) const {
    return id >= 0 && static_cast<size_t>(id) < mNames.size();
}

void ShaderGlobals::setFloat(int id, float v) {
    if (isIssued(id)) mFloats[id] = v;
}

void ShaderGlobals::setVector(int id, const Vec4& v) {
    if (isIssued(id)) mVectors[id] = v;
}

float ShaderGlobals::getFloat(int id) const {
    auto it = mFloats.find(id);
    return it == mFloats.end() ? 0.0f : it->second;
}

Vec4 ShaderGlobals::getVector(int id) const {
    auto it = mVectors.find(id);
    return it == mVectors.end() ? Vec4(0.0f) : it->second;
}

bool ShaderGlobals::hasFloat(int id) const { return mFloats.count(id) > 0; }
bool ShaderGlobals::hasVector(int id) const { return mVectors.count(id) > 0; }

}  // namespace engine
