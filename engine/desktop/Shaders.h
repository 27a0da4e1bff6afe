// Shader sources of the desktop renderer, written for both GLSL 3.30 core and GLSL ES 3.00.
#pragma once

namespace engine::desktop::shaders {

// Meshes in the world, every look selected by the uniform uLook (see kLook* in WorldDrawer).
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
// Camera-facing quads in the world: sprites, 3D text, particles.
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
// The sky behind everything.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Interface quads in reference pixels: images (rounded), text, soft shadows.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::desktop::shaders
