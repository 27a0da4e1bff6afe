// Fog towards the sky's horizon colour, so the far end of the course melts into the sky.
uniform vec3 uFogColor;
uniform float uFogDensity;
vec3 fog(vec3 c, float dist) {
    float f = 1.0 - exp(-(dist * uFogDensity) * (dist * uFogDensity));
    return mix(c, uFogColor, clamp(f, 0.0, 1.0));
}
