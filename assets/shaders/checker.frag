// The finish line: one-unit squares of the colour and near black.
// Its look is its own maths over the material's colour: it takes no texture.
#define SURFACE_UNTEXTURED 1
#include "surface.glsl"
vec3 shade(Surface s) {
    vec2 cell = floor(vWorld.xz);
    float odd = mod(cell.x + cell.y, 2.0);
    vec3 tone = mix(s.base.rgb, s.base.rgb * 0.08, odd);
    return tone * (s.ambient + uLightColor * (0.4 + 0.6 * s.ndl));
}
