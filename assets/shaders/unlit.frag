// The colour as it is, fogged only.
#include "surface.glsl"
vec3 shade(Surface s) {
    return s.base.rgb;
}
