// Letterbox arithmetic: the reference screen scaled uniformly and centred, or stretched taller.
#include "engine/gl/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Widgets.h"

namespace engine::gl {

PixelRect letterbox(int surfaceWidth, int surfaceHeight) {
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return {};
    // Taller than 9:16 (a long phone upright): the picture takes the whole surface and the
    // reference screen grows taller to match, 1080 across as always.
    if (double(surfaceHeight) * kReferenceWidth > double(surfaceWidth) * kReferenceHeight)
        return {0, 0, surfaceWidth, surfaceHeight};
    const double scale =
        std::min(surfaceWidth / double(kReferenceWidth), surfaceHeight / double(kReferenceHeight));
    // Rounding to whole pixels keeps the picture's edges sharp; clamp so rounding never makes the
    // rectangle wider than the surface.
    const int w = std::clamp(int(std::lround(kReferenceWidth * scale)), 1, surfaceWidth);
    const int h = std::clamp(int(std::lround(kReferenceHeight * scale)), 1, surfaceHeight);
    return {(surfaceWidth - w) / 2, (surfaceHeight - h) / 2, w, h};
}

float referenceHeight(const PixelRect& rect) {
    if (rect.w <= 0 || rect.h <= 0) return kReferenceHeight;
    return std::max(kReferenceHeight, kReferenceWidth * float(rect.h) / float(rect.w));
}

Vec2 surfaceToReference(const PixelRect& rect, const Vec2& p) {
    if (rect.w <= 0 || rect.h <= 0) return Vec2(0.0f);
    // One scale for both axes: a reference pixel is as long up as across on every screen.
    const float k = kReferenceWidth / float(rect.w);
    return {(p.x - float(rect.x)) * k, (p.y - float(rect.y)) * k};
}

Vec2 referenceToSurface(const PixelRect& rect, const Vec2& p) {
    const float k = float(rect.w) / kReferenceWidth;
    return {float(rect.x) + p.x * k, float(rect.y) + p.y * k};
}

}  // namespace engine::gl
