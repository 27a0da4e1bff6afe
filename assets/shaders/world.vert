// Meshes in the world, bent with the course; one instance per object. A look that works out
// more per vertex includes this with WORLD_VERTEX naming the function below, and calls it from
// a main of its own.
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
#ifndef WORLD_VERTEX
#define WORLD_VERTEX main
#endif
void WORLD_VERTEX() {
    vec3 w = bend((aModel * vec4(aPosition, 1.0)).xyz);
    vWorld = w;
    vRel = w - uCameraPos;
    vUv = aUv;
    vColor = aColor * aTint;
    gl_Position = uViewProj * vec4(w, 1.0);
}
