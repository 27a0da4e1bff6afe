// Water: the stage's water colour deepening with distance, with its own pattern on top: moving
// glints, the bright web of light on a shallow reef, or wind-driven whitecaps. A stage's look
// sets the colours and the pattern (_WaterColor, _WaterDeep, _WaterPattern), and the material's
// and mesh's colours tint them (a swell lightens towards its crest); without one the material's
// colour is the water.
//
// Each pattern is built in only when the stage shows it (WATER_GLINTS, WATER_RIPPLES and
// WATER_CAPS, set by the renderer from _WaterPattern; see water.json): a software rasteriser
// shades both sides of every branch, so a pattern left out by a branch would still cost.
// Water takes no texture: its colours are the stage's, the material's and the mesh's.
#define SURFACE_UNTEXTURED 1
#include "surface.glsl"
uniform vec4 _WaterColor;
uniform vec4 _WaterDeep;
uniform vec4 _WaterPattern;  // glints, ripples of light, whitecaps, scale
uniform vec4 _FoamColor;
#include "wave.glsl"
in float vMottle;  // see water.vert
vec3 shade(Surface s) {
    bool staged = _WaterColor.a > 0.0;
    vec4 pattern = staged ? _WaterPattern : vec4(1.0, 0.0, 0.0, 1.0);
    vec3 near = staged ? _WaterColor.rgb * s.base.rgb : s.base.rgb;
    vec3 deep = staged ? _WaterDeep.rgb * s.base.rgb : s.base.rgb * 0.7;
    vec2 q = vWorld.xz * max(pattern.w, 0.05);
    float t = uTime;
    float dist = length(vRel);
    float fade = 1.0 - smoothstep(35.0, 140.0, dist);  // far detail would only shimmer

    vec3 body = mix(near, deep, smoothstep(12.0, 150.0, dist)) * (1.0 + 0.16 * vMottle);
    vec3 c = body * mix(vec3(0.85), s.ambient + uLightColor * s.ndl, 0.3);
    float rim = 1.0 - max(dot(s.n, s.v), 0.0);
    rim *= rim;
    c = mix(c, uFogColor, 0.55 * rim * rim);  // the sky's light on water seen edge on
#ifdef WATER_GLINTS
    float a = wave(q.x * 0.9 + t * 1.3 + 1.3 * wave(q.y * 0.45 + t * 0.8));
    float b = wave(q.y * 0.7 - t * 1.1 + 1.3 * wave(q.x * 0.55 - t * 0.6));
    float c2 = wave(q.x * 2.3 - t * 2.1 + wave(q.y * 1.7)) * wave(q.y * 2.9 + t * 1.7);
    float glint = max(smoothstep(0.78, 0.97, a * b), 0.7 * smoothstep(0.86, 1.0, c2));
    vec3 sun = uLightColor / max(max(uLightColor.r, uLightColor.g), max(uLightColor.b, 0.001));
    vec3 glintColor = mix(vec3(0.8, 0.95, 1.0), sun, 0.5);
    c += glintColor * (0.42 * pattern.x * glint * fade);
#endif
#ifdef WATER_RIPPLES
    // Ripples of light: where two slow wave trains cross near zero, a thin bright line.
    float r1 = wave(q.x * 1.7 + wave(q.y * 1.1 + t * 0.9) * 1.6 + t * 0.7);
    float r2 = wave(q.y * 1.9 + wave(q.x * 1.3 - t * 0.8) * 1.6 - t * 0.6);
    float ripple = 1.0 - smoothstep(0.0, 0.22, abs(r1 * r2));
    c = mix(c, mix(c, near * 1.6 + vec3(0.12), 0.7), clamp(pattern.y * ripple * fade, 0.0, 1.0));
#endif
#ifdef WATER_CAPS
    // Whitecaps: short streaks across the wind, breaking and fading.
    vec3 foam = staged ? _FoamColor.rgb : vec3(0.9, 0.97, 1.0);
    float gust = wave(q.y * 0.35 + t * 0.9 + 2.0 * wave(q.x * 0.21));
    float streak = wave(q.x * 1.1 + q.y * 3.1 - t * 2.6 + 1.7 * wave(q.y * 0.6 + q.x * 0.4));
    float caps = smoothstep(0.82, 0.98, streak) * smoothstep(0.1, 0.9, gust);
    c = mix(c, foam, clamp(0.85 * pattern.z * caps * (0.35 + 0.65 * fade), 0.0, 1.0));
#endif
    // The sun's highlight, a tight pow(n.h, 120) by squaring: 120 = 64 + 32 + 16 + 8.
    float h = max(dot(s.n, s.h), 0.0);
    float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8, h32 = h16 * h16;
    c += uLightColor * (0.5 * h8 * h16 * h32 * (h32 * h32));
    return c;
}
