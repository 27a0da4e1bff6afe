// Camera-facing quads in the world: sprites, 3D text, particles.
in vec3 aPosition;  // engine world, already facing the camera
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
#include "bend.glsl"
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    vec3 w = bend(aPosition);
    vUv = aUv;
    vColor = aColor;
    vDist = length(w - uCameraPos);
    gl_Position = uViewProj * vec4(w, 1.0);
}
