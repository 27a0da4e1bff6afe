// Plain lit surface with a faint highlight.
#include "surface.glsl"
vec3 shade(Surface s) {
    float specular = pow(max(dot(s.n, s.h), 0.0), 24.0);
    return s.base.rgb * (s.ambient + uLightColor * s.ndl) + uLightColor * (0.06 * specular);
}
