// Meshes in the world, bent with the course; one instance per object.
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
in mat4 aModel;          // per instance: object to engine world
in vec4 aTint;           // per instance: the material colour
uniform mat4 uViewProj;  // engine world to clip, z flip included
uniform vec3 uCameraPos;
#include "bend.glsl"
out vec3 vWorld;
out vec3 vRel;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 w = bend((aModel * vec4(aPosition, 1.0)).xyz);
    vWorld = w;
    vRel = w - uCameraPos;
    vUv = aUv;
    vColor = aColor * aTint;
    gl_Position = uViewProj * vec4(w, 1.0);
}
