// The air of a scene as the renderer draws it: the sky's gradient, the fog the far world fades
// into and the light, set by whatever the loaded scenes want them to look like.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Atmosphere {
    Vec3 zenith{0.38f, 0.64f, 0.95f};   // the sky straight up
    Vec3 horizon{0.72f, 0.87f, 0.98f};  // the sky at the horizon
    Vec3 fogColor{0.72f, 0.87f, 0.98f};
    float fogDistance = 300.0f;           // where the fog has taken about two thirds
    Vec3 towardsLight{0.0f, 1.0f, 0.0f};  // unit, world
    Vec3 lightColor{1.0f};                // colour times intensity
    Vec3 ambient{0.4f, 0.4f, 0.45f};
};

}  // namespace engine
