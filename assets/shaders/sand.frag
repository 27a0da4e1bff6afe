// Sand: warm and grainy.
// Its look is its own maths over the material's colour: it takes no texture.
#define SURFACE_UNTEXTURED 1
#include "surface.glsl"
vec3 shade(Surface s) {
    float g = hash(floor(vWorld.xz * 6.0)) - 0.5;
    return s.base.rgb * (s.ambient + uLightColor * s.ndl) * (1.0 + 0.10 * g);
}
