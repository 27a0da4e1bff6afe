// Water: moving glints over a fresnel-brightened blue.
#include "surface.glsl"
vec3 shade(Surface s) {
    vec2 q = vWorld.xz;
    float t = uTime;
    float a = sin(q.x * 0.9 + t * 1.3 + 1.3 * sin(q.y * 0.45 + t * 0.8));
    float b = sin(q.y * 0.7 - t * 1.1 + 1.3 * sin(q.x * 0.55 - t * 0.6));
    float c2 = sin(q.x * 2.3 - t * 2.1 + sin(q.y * 1.7)) * sin(q.y * 2.9 + t * 1.7);
    float dist = length(vRel);
    float glint = max(smoothstep(0.78, 0.97, a * b), 0.7 * smoothstep(0.86, 1.0, c2));
    glint *= 1.0 - smoothstep(35.0, 140.0, dist);  // far glints would only shimmer
    float fres = pow(1.0 - max(dot(s.n, s.v), 0.0), 4.0);
    float specular = pow(max(dot(s.n, s.h), 0.0), 120.0);
    vec3 c = s.base.rgb * mix(vec3(0.85), s.ambient + uLightColor * s.ndl, 0.3);
    c = mix(c, uFogColor, 0.55 * fres);
    c += vec3(0.8, 0.95, 1.0) * (0.42 * glint) + uLightColor * (0.5 * specular);
    return c;
}
