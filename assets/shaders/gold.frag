// Gold: shiny metal with a warm rim.
// Its look is its own maths over the material's colour: it takes no texture.
#define SURFACE_UNTEXTURED 1
#include "surface.glsl"
vec3 shade(Surface s) {
    float specular = pow(max(dot(s.n, s.h), 0.0), 40.0);
    float rim = pow(1.0 - max(dot(s.n, s.v), 0.0), 2.0);
    vec3 c = s.base.rgb * (0.45 * s.ambient + uLightColor * (0.35 + 0.75 * s.ndl));
    c += uLightColor * specular * 0.9 + vec3(1.0, 0.9, 0.6) * rim * 0.35;
    return c;
}
