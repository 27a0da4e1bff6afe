// Mode 0 image, 1 text coverage, 2 soft shadow (UiDrawer::Shading); images and shadows have
// rounded corners.
in vec2 vUv;
in vec4 vColor;
in vec4 vExtra;
in vec4 vParams;
uniform sampler2D uTexture;  // images
uniform sampler2D uGlyphs;   // the glyph page of text
uniform float uPixel;  // reference pixels per framebuffer pixel
out vec4 oColor;
// Signed distance to a rounded rectangle centred on the origin.
float roundedBox(vec2 p, vec2 halfSize, float r) {
    r = min(r, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    int mode = int(vParams.y + 0.5);
    vec4 c = vColor;
    if (mode == 1) {
        c.a *= texture(uGlyphs, vUv).r;
    } else {
        if (mode == 0) c *= texture(uTexture, vUv);
        float soft = max(vParams.z, uPixel);
        float d = roundedBox(vExtra.xy, vExtra.zw, vParams.x);
        c.a *= 1.0 - smoothstep(-0.5 * soft, 0.5 * soft, d);
    }
    if (c.a < 0.002) discard;
    oColor = c;
}
