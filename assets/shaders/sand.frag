// Sand: warm and grainy.
#include "surface.glsl"
vec3 shade(Surface s) {
    float g = hash(floor(vWorld.xz * 6.0)) - 0.5;
    return s.base.rgb * (s.ambient + uLightColor * s.ndl) * (1.0 + 0.10 * g);
}
