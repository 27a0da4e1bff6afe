// Interface quads in reference pixels: images (rounded), text, soft shadows.
in vec2 aPosition;  // reference pixels, y down
in vec2 aUv;
in vec4 aColor;
in vec4 aExtra;   // position inside the rect from its centre (px), rect half size (px)
in vec4 aParams;  // corner radius (px), mode, edge softness (px), unused
uniform vec2 uReference;
out vec2 vUv;
out vec4 vColor;
out vec4 vExtra;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vExtra = aExtra;
    vParams = aParams;
    vec2 ndc = vec2(aPosition.x / uReference.x * 2.0 - 1.0,
                    1.0 - aPosition.y / uReference.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
