// Foam: a bright crest with a shimmer, in the stage's foam colour when it has one.
// Its look is its own maths over the material's colour: it takes no texture.
#define SURFACE_UNTEXTURED 1
#include "surface.glsl"
uniform vec4 _FoamColor;
vec3 shade(Surface s) {
    float w = 0.5 + 0.5 * sin(vWorld.x * 2.1 + vWorld.z * 1.3 + uTime * 3.0);
    vec3 base = _FoamColor.a > 0.0 ? _FoamColor.rgb * vColor.rgb : s.base.rgb;
    vec3 c = base * (0.82 + 0.18 * s.ndl) + vec3(0.06 * w);
    return mix(c * vec3(0.88, 0.95, 1.0), c, s.sky);
}
