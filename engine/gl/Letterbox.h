// Fitting the 1080 x 1920 reference screen into a window of any size, and back for the pointer.
#pragma once

#include "engine/core/Math.h"

namespace engine::gl {

// A rectangle in window (or drawable) pixels, top left corner, y down.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest rectangle of the reference screen's shape centred in a surface of w x h pixels;
// the rest of the surface becomes bars. A surface of zero size gives an empty rectangle.
PixelRect letterbox(int surfaceWidth, int surfaceHeight);

// Reference pixels per surface pixel are kReferenceWidth / rect.w; this undoes the letterbox for
// a point given in the same surface's pixels. Points on the bars map outside 0..1080 x 0..1920.
Vec2 surfaceToReference(const PixelRect& rect, const Vec2& surfacePoint);

// The other way: where a reference point lands on the surface.
Vec2 referenceToSurface(const PixelRect& rect, const Vec2& referencePoint);

}  // namespace engine::gl
