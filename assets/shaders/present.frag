// A pixel-for-pixel copy: the window pixel at uOrigin + (x, y) shows picture texel (x, y).
uniform sampler2D uPicture;
uniform vec2 uOrigin;
out vec4 oColor;
void main() {
    oColor = texelFetch(uPicture, ivec2(gl_FragCoord.xy - uOrigin), 0);
}
