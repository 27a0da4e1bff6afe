// Where interface elements sit on the reference screen: anchors, pivot, size and local scale.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// An element's own coordinate space: its unscaled rectangle, and the map from that space to the
// screen (a scale and an offset; rotation plays no part in the interface).
struct Frame {
    Rect rect = kScreenRect;
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
    Vec2 toScreen(const Vec2& p) const { return p * scale + offset; }
};

Frame frameOf(const GameObject& object) {
    const GameObject* parent = object.parent();
    const Frame outer = parent ? frameOf(*parent) : Frame{screenRect(object.engine())};
    const RectTransform* rt = object.getComponent<RectTransform>();
    // An object without a placement of its own spans its parent and does not scale it.
    if (!rt) return outer;

    const Rect& p = outer.rect;
    const Vec2 parentPos{p.x, p.y};
    const Vec2 parentSize{p.w, p.h};
    const Vec2 aMin = parentPos + rt->anchorMin * parentSize;
    const Vec2 aMax = parentPos + rt->anchorMax * parentSize;
    const Vec2 size = (aMax - aMin) + rt->sizeDelta;
    // The pivot sits at the anchored position measured from the matching point between anchors.
    const Vec2 pivotPoint = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
    const Vec2 corner = pivotPoint - rt->pivot * size;

    Frame f;
    f.rect = {corner.x, corner.y, size.x, size.y};
    // Scale about the pivot, inside the parent's map: q -> parent(pivot + (q - pivot) * s).
    const Vec2 s{object.localScale().x, object.localScale().y};
    f.scale = outer.scale * s;
    f.offset = outer.toScreen(pivotPoint - pivotPoint * s);
    return f;
}

}  // namespace

Rect screenRect(const Engine& engine) {
    const UiSystem* ui = engine.findModule<UiSystem>();
    return {0.0f, 0.0f, kReferenceWidth, ui ? ui->screenHeight() : kReferenceHeight};
}

Rect elementRect(const GameObject& object) {
    const Frame f = frameOf(object);
    const Vec2 a = f.toScreen({f.rect.x, f.rect.y});
    const Vec2 b = f.toScreen({f.rect.x + f.rect.w, f.rect.y + f.rect.h});
    // A negative scale mirrors the element; its rectangle stays the same area.
    const Vec2 lo = glm::min(a, b);
    const Vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect RectTransform::screenRect() const { return elementRect(gameObject()); }

}  // namespace engine
