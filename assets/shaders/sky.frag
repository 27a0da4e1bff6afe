// From the horizon colour up to the zenith colour.
in float vHeight;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 oColor;
void main() {
    float t = smoothstep(0.25, 1.0, vHeight);
    oColor = vec4(mix(uHorizon, uZenith, t), 1.0);
}
