// The GL entry points: OpenGL 3.3 core or GLES 3.0 through epoxy on the desktop, WebGL 2 (GLES
// 3.0) in the browser. The drawing code uses only what both have.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
