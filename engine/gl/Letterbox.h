// Fitting the 1080 x 1920 reference screen into a window of any size, and back for the pointer.
#pragma once

#include "engine/core/Math.h"

namespace engine::gl {

// A rectangle in window (or drawable) pixels, top left corner, y down.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Where the picture goes on a surface of w x h pixels. A surface taller than 9:16 is filled
// whole (the reference screen grows taller, see referenceHeight); on any other the largest
// rectangle of 9:16 is centred and the rest becomes bars. A surface of zero size gives an empty
// rectangle.
PixelRect letterbox(int surfaceWidth, int surfaceHeight);

// The height of the reference screen shown in `rect`, in reference pixels: 1920 for 9:16, more
// for a taller picture (1080 * h / w).
float referenceHeight(const PixelRect& rect);

// Reference pixels per surface pixel are kReferenceWidth / rect.w, across and up alike; this
// undoes the letterbox for a point given in the same surface's pixels. Points on the bars map
// outside the reference screen.
Vec2 surfaceToReference(const PixelRect& rect, const Vec2& surfacePoint);

// The other way: where a reference point lands on the surface.
Vec2 referenceToSurface(const PixelRect& rect, const Vec2& referencePoint);

}  // namespace engine::gl
