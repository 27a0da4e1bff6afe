// Letterbox arithmetic: the reference screen scaled uniformly and centred.
#include "engine/gl/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Widgets.h"

namespace engine::gl {

PixelRect letterbox(int surfaceWidth, int surfaceHeight) {
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return {};
    const double scale =
        std::min(surfaceWidth / double(kReferenceWidth), surfaceHeight / double(kReferenceHeight));
    // Rounding to whole pixels keeps the picture's edges sharp; clamp so rounding never makes the
    // rectangle wider than the surface.
    const int w = std::clamp(int(std::lround(kReferenceWidth * scale)), 1, surfaceWidth);
    const int h = std::clamp(int(std::lround(kReferenceHeight * scale)), 1, surfaceHeight);
    return {(surfaceWidth - w) / 2, (surfaceHeight - h) / 2, w, h};
}

Vec2 surfaceToReference(const PixelRect& rect, const Vec2& p) {
    if (rect.w <= 0 || rect.h <= 0) return Vec2(0.0f);
    return {(p.x - float(rect.x)) * kReferenceWidth / float(rect.w),
            (p.y - float(rect.y)) * kReferenceHeight / float(rect.h)};
}

Vec2 referenceToSurface(const PixelRect& rect, const Vec2& p) {
    return {float(rect.x) + p.x * float(rect.w) / kReferenceWidth,
            float(rect.y) + p.y * float(rect.h) / kReferenceHeight};
}

}  // namespace engine::gl
