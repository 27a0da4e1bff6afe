// The world's vertices, with the water's broad patches, lighter and darker, so that no stretch
// of open water is one flat colour. They are tens of units across, so worked out at the
// vertices and blended between them they look as they would worked out at every pixel, for a
// fraction of the cost.
#define WORLD_VERTEX worldVertex
#include "world.vert"
#include "wave.glsl"
uniform vec4 _WaterColor;
uniform vec4 _WaterPattern;  // its scale (w) scales the patches too
uniform float uTime;
out float vMottle;
void main() {
    worldVertex();
    vec4 pattern = _WaterColor.a > 0.0 ? _WaterPattern : vec4(1.0);
    vec2 q = vWorld.xz * max(pattern.w, 0.05);
    float t = uTime;
    vMottle = wave(q.x * 0.21 + 1.7 * wave(q.y * 0.13 + t * 0.15)) *
              wave(q.y * 0.17 - 1.3 * wave(q.x * 0.19 - t * 0.12));
}
