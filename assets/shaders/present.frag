// A pixel-for-pixel copy: the picture is as large as the viewport and sampled without filtering,
// so each pixel centre reads its own texel. A software rasteriser has a fast path for a program
// that only samples a texture at an interpolated coordinate; texelFetch at gl_FragCoord has none.
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 oColor;
void main() {
    oColor = texture(uPicture, vUv);
}
