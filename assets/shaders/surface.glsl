// What every world look starts from: the lit surface of the bent mesh. A look defines
//     vec3 shade(Surface s)
// and gets the colour fogged and written out. A look that takes no texture defines
// SURFACE_UNTEXTURED before including this, and its base is the vertex colour times the tint
// alone: a texture read is a good part of a cheap look's cost on a software rasteriser.
in vec3 vWorld;
in vec3 vRel;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uLightDir;  // towards the light, engine world
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uTime;
#include "fog.glsl"
out vec4 oColor;
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
struct Surface {
    vec3 n;  // facet normal, towards the viewer
    vec3 v;  // towards the viewer
    vec3 l;  // towards the light
    vec3 h;  // half way between the two
    float ndl;
    float sky;  // 0 facing down .. 1 facing up
    vec3 ambient;
    vec4 base;  // texture times vertex colour times tint
};
vec3 shade(Surface s);
void main() {
    Surface s;
    // Face normals from the screen-space slope of the bent surface: flat low-poly facets for any
    // mesh, already tilted by the curvature. The engine frame is left-handed, hence the minus;
    // the result always faces the viewer, so either winding lights the same.
    s.n = -normalize(cross(dFdx(vRel), dFdy(vRel)));
    s.v = normalize(-vRel);
    s.l = normalize(uLightDir);
    s.h = normalize(s.l + s.v);
    s.ndl = max(dot(s.n, s.l), 0.0);
    s.sky = 0.5 + 0.5 * s.n.y;
    s.ambient = uAmbient * mix(0.75, 1.15, s.sky);
#ifdef SURFACE_UNTEXTURED
    s.base = vColor;
#else
    s.base = texture(uTexture, vUv) * vColor;
#endif
    oColor = vec4(fog(shade(s), length(vRel)), s.base.a);
}
