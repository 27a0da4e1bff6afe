// The shader texts. Every world shader bends the world the same way (see bend() below).
#include "engine/desktop/Shaders.h"

namespace engine::desktop::shaders {

// The curved world. Beyond _FlatThreshold of distance along z from _Origin, a point sinks by
//     _CurvatureStrength * (|z - origin.z| - _FlatThreshold)^2
// so the course ahead rolls away over a horizon while the stretch around the origin stays flat.
// Only the distance along the course counts: the racing band keeps its width and level from
// side to side, and the origin follows whatever object the scene put the curver on.
#define SWELL_BEND                                               \
    "uniform float uCurvature;\n"                                \
    "uniform vec3 uOrigin;\n"                                    \
    "uniform float uFlat;\n"                                     \
    "vec3 bend(vec3 w) {\n"                                      \
    "    float over = max(0.0, abs(w.z - uOrigin.z) - uFlat);\n" \
    "    w.y -= uCurvature * over * over;\n"                     \
    "    return w;\n"                                            \
    "}\n"

// Fog towards the sky's horizon colour, so the far end of the course melts into the sky.
#define SWELL_FOG                                                              \
    "uniform vec3 uFogColor;\n"                                                \
    "uniform float uFogDensity;\n"                                             \
    "vec3 fog(vec3 c, float dist) {\n"                                         \
    "    float f = 1.0 - exp(-(dist * uFogDensity) * (dist * uFogDensity));\n" \
    "    return mix(c, uFogColor, clamp(f, 0.0, 1.0));\n"                      \
    "}\n"

const char* const kWorldVertex =
    "in vec3 aPosition;\n"
    "in vec2 aUv;\n"
    "in vec4 aColor;\n"
    "in mat4 aModel;\n"          // per instance: object to engine world
    "in vec4 aTint;\n"           // per instance: the material colour
    "uniform mat4 uViewProj;\n"  // engine world to clip, z flip included
    "uniform vec3 uCameraPos;\n" SWELL_BEND
    "out vec3 vWorld;\n"
    "out vec3 vRel;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "    vec3 w = bend((aModel * vec4(aPosition, 1.0)).xyz);\n"
    "    vWorld = w;\n"
    "    vRel = w - uCameraPos;\n"
    "    vUv = aUv;\n"
    "    vColor = aColor * aTint;\n"
    "    gl_Position = uViewProj * vec4(w, 1.0);\n"
    "}\n";

const char* const kWorldFragment =
    "in vec3 vWorld;\n"
    "in vec3 vRel;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "uniform sampler2D uTexture;\n"
    "uniform vec3 uLightDir;\n"  // towards the light, engine world
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uAmbient;\n"
    "uniform float uTime;\n" SWELL_FOG
    "out vec4 oColor;\n"
    "float hash(vec2 p) {\n"
    "    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);\n"
    "}\n"
    "void main() {\n"
    // Face normals from the screen-space slope of the bent surface: flat low-poly facets for any
    // mesh, already tilted by the curvature. The engine frame is left-handed, hence the minus;
    // the result always faces the viewer, so either winding lights the same.
    "    vec3 n = -normalize(cross(dFdx(vRel), dFdy(vRel)));\n"
    "    vec3 v = normalize(-vRel);\n"
    "    vec3 l = normalize(uLightDir);\n"
    "    vec3 h = normalize(l + v);\n"
    "    float ndl = max(dot(n, l), 0.0);\n"
    "    float sky = 0.5 + 0.5 * n.y;\n"
    "    vec3 ambient = uAmbient * mix(0.75, 1.15, sky);\n"
    "    vec4 base = texture(uTexture, vUv) * vColor;\n"
    "    vec3 c = base.rgb;\n"
    "    float alpha = base.a;\n"
    // One program per look: LOOK is defined in front of the source (see WorldDrawer).
    "#if LOOK == 1\n"  // unlit
    "        c = base.rgb;\n"
    "#elif LOOK == 2\n"  // water: moving glints over a fresnel-brightened blue
    "        vec2 q = vWorld.xz;\n"
    "        float t = uTime;\n"
    "        float a = sin(q.x * 0.9 + t * 1.3 + 1.3 * sin(q.y * 0.45 + t * 0.8));\n"
    "        float b = sin(q.y * 0.7 - t * 1.1 + 1.3 * sin(q.x * 0.55 - t * 0.6));\n"
    "        float c2 = sin(q.x * 2.3 - t * 2.1 + sin(q.y * 1.7)) * sin(q.y * 2.9 + t * 1.7);\n"
    "        float dist = length(vRel);\n"
    "        float glint = max(smoothstep(0.78, 0.97, a * b), 0.7 * smoothstep(0.86, 1.0, c2));\n"
    "        glint *= 1.0 - smoothstep(35.0, 140.0, dist);\n"  // far glints would only shimmer
    "        float fres = pow(1.0 - max(dot(n, v), 0.0), 4.0);\n"
    "        float specular = pow(max(dot(n, h), 0.0), 120.0);\n"
    "        c = base.rgb * mix(vec3(0.85), ambient + uLightColor * ndl, 0.3);\n"
    "        c = mix(c, uFogColor, 0.55 * fres);\n"
    "        c += vec3(0.8, 0.95, 1.0) * (0.42 * glint) + uLightColor * (0.5 * specular);\n"
    "#elif LOOK == 3\n"  // foam: bright crest with a shimmer
    "        float s = 0.5 + 0.5 * sin(vWorld.x * 2.1 + vWorld.z * 1.3 + uTime * 3.0);\n"
    "        c = base.rgb * (0.82 + 0.18 * ndl) + vec3(0.06 * s);\n"
    "        c = mix(c * vec3(0.88, 0.95, 1.0), c, sky);\n"
    "#elif LOOK == 4\n"  // sand: warm, grainy
    "        float g = hash(floor(vWorld.xz * 6.0)) - 0.5;\n"
    "        c = base.rgb * (ambient + uLightColor * ndl) * (1.0 + 0.10 * g);\n"
    "#elif LOOK == 5\n"  // checker: the finish line, one-unit squares
    "        vec2 cell = floor(vWorld.xz);\n"
    "        float odd = mod(cell.x + cell.y, 2.0);\n"
    "        vec3 tone = mix(base.rgb, base.rgb * 0.08, odd);\n"
    "        c = tone * (ambient + uLightColor * (0.4 + 0.6 * ndl));\n"
    "#elif LOOK == 6\n"  // gold: shiny metal
    "        float specular = pow(max(dot(n, h), 0.0), 40.0);\n"
    "        float rim = pow(1.0 - max(dot(n, v), 0.0), 2.0);\n"
    "        c = base.rgb * (0.45 * ambient + uLightColor * (0.35 + 0.75 * ndl));\n"
    "        c += uLightColor * specular * 0.9 + vec3(1.0, 0.9, 0.6) * rim * 0.35;\n"
    "#else\n"  // lit
    "        float specular = pow(max(dot(n, h), 0.0), 24.0);\n"
    "        c = base.rgb * (ambient + uLightColor * ndl) + uLightColor * (0.06 * specular);\n"
    "#endif\n"
    "    oColor = vec4(fog(c, length(vRel)), alpha);\n"
    "}\n";

const char* const kBillboardVertex =
    "in vec3 aPosition;\n"  // engine world, already facing the camera
    "in vec2 aUv;\n"
    "in vec4 aColor;\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec3 uCameraPos;\n" SWELL_BEND
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out float vDist;\n"
    "void main() {\n"
    "    vec3 w = bend(aPosition);\n"
    "    vUv = aUv;\n"
    "    vColor = aColor;\n"
    "    vDist = length(w - uCameraPos);\n"
    "    gl_Position = uViewProj * vec4(w, 1.0);\n"
    "}\n";

const char* const kBillboardFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in float vDist;\n"
    "uniform int uMode;\n"  // 0 sprite (rgba), 1 text (coverage in red), 2 soft round particle
    "uniform sampler2D uTexture;\n" SWELL_FOG
    "out vec4 oColor;\n"
    "void main() {\n"
    "    vec4 c = vColor;\n"
    "    if (uMode == 0) {\n"
    "        c *= texture(uTexture, vUv);\n"
    "    } else if (uMode == 1) {\n"
    "        c.a *= texture(uTexture, vUv).r;\n"
    "    } else {\n"
    "        float r = length(vUv - vec2(0.5)) * 2.0;\n"
    "        c.a *= 1.0 - smoothstep(0.55, 1.0, r);\n"
    "    }\n"
    "    if (c.a < 0.004) discard;\n"
    "    oColor = vec4(fog(c.rgb, vDist), c.a);\n"
    "}\n";

const char* const kSkyVertex =
    "out float vHeight;\n"
    "void main() {\n"
    // One triangle that covers the viewport, no buffers needed.
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "    vHeight = p.y;\n"
    "    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);\n"
    "}\n";

const char* const kSkyFragment =
    "in float vHeight;\n"
    "uniform vec3 uHorizon;\n"
    "uniform vec3 uZenith;\n"
    "out vec4 oColor;\n"
    "void main() {\n"
    "    float t = smoothstep(0.25, 1.0, vHeight);\n"
    "    oColor = vec4(mix(uHorizon, uZenith, t), 1.0);\n"
    "}\n";

const char* const kUiVertex =
    "in vec2 aPosition;\n"  // reference pixels, y down
    "in vec2 aUv;\n"
    "in vec4 aColor;\n"
    "in vec4 aExtra;\n"   // position inside the rect from its centre (px), rect half size (px)
    "in vec4 aParams;\n"  // corner radius (px), mode, edge softness (px), unused
    "uniform vec2 uReference;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out vec4 vExtra;\n"
    "out vec4 vParams;\n"
    "void main() {\n"
    "    vUv = aUv;\n"
    "    vColor = aColor;\n"
    "    vExtra = aExtra;\n"
    "    vParams = aParams;\n"
    "    vec2 ndc = vec2(aPosition.x / uReference.x * 2.0 - 1.0,\n"
    "                    1.0 - aPosition.y / uReference.y * 2.0);\n"
    "    gl_Position = vec4(ndc, 0.0, 1.0);\n"
    "}\n";

const char* const kUiFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec4 vExtra;\n"
    "in vec4 vParams;\n"
    "uniform sampler2D uTexture;\n"
    "uniform float uPixel;\n"  // reference pixels per framebuffer pixel
    "out vec4 oColor;\n"
    // Signed distance to a rounded rectangle centred on the origin.
    "float roundedBox(vec2 p, vec2 halfSize, float r) {\n"
    "    r = min(r, min(halfSize.x, halfSize.y));\n"
    "    vec2 q = abs(p) - halfSize + vec2(r);\n"
    "    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;\n"
    "}\n"
    "void main() {\n"
    "    int mode = int(vParams.y + 0.5);\n"
    "    vec4 c = vColor;\n"
    "    if (mode == 1) {\n"
    "        c.a *= texture(uTexture, vUv).r;\n"
    "    } else {\n"
    "        if (mode == 0) c *= texture(uTexture, vUv);\n"
    "        float soft = max(vParams.z, uPixel);\n"
    "        float d = roundedBox(vExtra.xy, vExtra.zw, vParams.x);\n"
    "        c.a *= 1.0 - smoothstep(-0.5 * soft, 0.5 * soft, d);\n"
    "    }\n"
    "    if (c.a < 0.002) discard;\n"
    "    oColor = c;\n"
    "}\n";

#undef SWELL_BEND
#undef SWELL_FOG

}  // namespace engine::desktop::shaders
