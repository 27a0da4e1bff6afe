// Water: the stage's water colour deepening with distance, with its own pattern on top: moving
// glints, the bright web of light on a shallow reef, or wind-driven whitecaps. A stage's look
// sets the colours and the pattern (_WaterColor, _WaterDeep, _WaterPattern), and the material's
// and mesh's colours tint them (a swell lightens towards its crest); without one the material's
// colour is the water.
#include "surface.glsl"
uniform vec4 _WaterColor;
uniform vec4 _WaterDeep;
uniform vec4 _WaterPattern;  // glints, ripples of light, whitecaps, scale
uniform vec4 _FoamColor;
vec3 shade(Surface s) {
    bool staged = _WaterColor.a > 0.0;
    vec4 pattern = staged ? _WaterPattern : vec4(1.0, 0.0, 0.0, 1.0);
    vec3 near = staged ? _WaterColor.rgb * s.base.rgb : s.base.rgb;
    vec3 deep = staged ? _WaterDeep.rgb * s.base.rgb : s.base.rgb * 0.7;
    vec3 foam = staged ? _FoamColor.rgb : vec3(0.9, 0.97, 1.0);
    vec2 q = vWorld.xz * max(pattern.w, 0.05);
    float t = uTime;
    float dist = length(vRel);
    float fade = 1.0 - smoothstep(35.0, 140.0, dist);  // far detail would only shimmer

    float a = sin(q.x * 0.9 + t * 1.3 + 1.3 * sin(q.y * 0.45 + t * 0.8));
    float b = sin(q.y * 0.7 - t * 1.1 + 1.3 * sin(q.x * 0.55 - t * 0.6));
    float c2 = sin(q.x * 2.3 - t * 2.1 + sin(q.y * 1.7)) * sin(q.y * 2.9 + t * 1.7);
    float glint = max(smoothstep(0.78, 0.97, a * b), 0.7 * smoothstep(0.86, 1.0, c2));

    // Ripples of light: where two slow wave trains cross near zero, a thin bright line.
    float r1 = sin(q.x * 1.7 + sin(q.y * 1.1 + t * 0.9) * 1.6 + t * 0.7);
    float r2 = sin(q.y * 1.9 + sin(q.x * 1.3 - t * 0.8) * 1.6 - t * 0.6);
    float ripple = 1.0 - smoothstep(0.0, 0.22, abs(r1 * r2));

    // Whitecaps: short streaks across the wind, breaking and fading.
    float gust = sin(q.y * 0.35 + t * 0.9 + 2.0 * sin(q.x * 0.21));
    float streak = sin(q.x * 1.1 + q.y * 3.1 - t * 2.6 + 1.7 * sin(q.y * 0.6 + q.x * 0.4));
    float caps = smoothstep(0.82, 0.98, streak) * smoothstep(0.1, 0.9, gust);

    float fres = pow(1.0 - max(dot(s.n, s.v), 0.0), 4.0);
    float specular = pow(max(dot(s.n, s.h), 0.0), 120.0);
    // Broad patches, lighter and darker, so that no stretch of open water is one flat colour.
    float mottle = sin(q.x * 0.21 + 1.7 * sin(q.y * 0.13 + t * 0.15)) *
                  sin(q.y * 0.17 - 1.3 * sin(q.x * 0.19 - t * 0.12));
    vec3 body = mix(near, deep, smoothstep(12.0, 150.0, dist)) * (1.0 + 0.16 * mottle);
    vec3 c = body * mix(vec3(0.85), s.ambient + uLightColor * s.ndl, 0.3);
    c = mix(c, uFogColor, 0.55 * fres);
    vec3 sun = uLightColor / max(max(uLightColor.r, uLightColor.g), max(uLightColor.b, 0.001));
    vec3 glintColor = mix(vec3(0.8, 0.95, 1.0), sun, 0.5);
    c += glintColor * (0.42 * pattern.x * glint * fade);
    c = mix(c, mix(c, near * 1.6 + vec3(0.12), 0.7), clamp(pattern.y * ripple * fade, 0.0, 1.0));
    c = mix(c, foam, clamp(0.85 * pattern.z * caps * (0.35 + 0.65 * fade), 0.0, 1.0));
    c += uLightColor * (0.5 * specular);
    return c;
}
