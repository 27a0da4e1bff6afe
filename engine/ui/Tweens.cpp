// Value animations: an element's local scale or a widget's colour eased to a target.
#include "engine/ui/Tweens.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// Progress of a tween at `now`: 0..1, and whether it has reached its end. The end is judged on
// the engine's clock with the same tolerance as timed waits, so a 0.85 s tween stepped at 1/60
// lands in the same frame as a 0.85 s wait.
struct Progress {
    float t = 0.0f;
    bool done = false;
};
Progress progressAt(double now, double startedAt, float duration) {
    const double elapsed = now - startedAt;
    if (duration <= 0.0f || elapsed + RoutineScheduler::kTimeTolerance >= duration)
        return {1.0f, true};
    return {static_cast<float>(std::max(0.0, elapsed) / duration), false};
}

}  // namespace

float Tweens::easeOutQuad(float t) {
    t = clampf(t, 0.0f, 1.0f);
    return t * (2.0f - t);
}

void Tweens::scaleTo(GameObject& target, const Vec3& to, float duration) {
    if (target.isDestroyed()) return;
    mScale.push_back(
        {target.ref(), target.localScale(), to, duration, target.engine().time().time});
}

void Tweens::colorTo(Graphic& target, const Vec4& to, float duration) {
    if (target.isDestroyed()) return;
    mColor.push_back(
        {target.ref<Graphic>(), target.color, to, duration, target.engine().time().time});
}

namespace {

// Runs every tween of `list` in start order and drops those that ended or lost their target.
template <class List, class Write>
void advance(List& list, double now, Write&& write) {
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        auto& tw = list[i];
        if (!tw.target) continue;
        const Progress p = progressAt(now, tw.startedAt, tw.duration);
        write(tw, p.done ? 1.0f : Tweens::easeOutQuad(p.t), p.done);
        if (p.done) continue;
        if (kept != i) list[kept] = std::move(tw);
        ++kept;
    }
    list.resize(kept);
}

}  // namespace

void Tweens::onAnimate(Engine& engine, float) {
    const double now = engine.time().time;
    // Writing runs no game code, so neither list can change during the walk.
    advance(mScale, now, [](ScaleTween& tw, float k, bool done) {
        tw.target->setLocalScale(done ? tw.to : lerp(tw.from, tw.to, k));
    });
    advance(mColor, now, [](ColorTween& tw, float k, bool done) {
        tw.target->color = done ? tw.to : lerp(tw.from, tw.to, k);
    });
}

}  // namespace engine
