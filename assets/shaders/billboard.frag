// Sprites (rgba), text (coverage in red) and soft round particles.
in vec2 vUv;
in vec4 vColor;
in float vDist;
uniform int uMode;  // 0 sprite, 1 text, 2 particle (WorldDrawer::BillboardMode)
uniform sampler2D uTexture;
#include "fog.glsl"
out vec4 oColor;
void main() {
    vec4 c = vColor;
    // One read for both modes that take one: a software rasteriser runs every branch.
    vec4 t = texture(uTexture, vUv);
    if (uMode == 0) {
        c *= t;
    } else if (uMode == 1) {
        c.a *= t.r;
    } else {
        float r = length(vUv - vec2(0.5)) * 2.0;
        c.a *= 1.0 - smoothstep(0.55, 1.0, r);
    }
    if (c.a < 0.004) discard;
    oColor = vec4(fog(c.rgb, vDist), c.a);
}
