// Value animations: an element's local scale or a widget's colour eased to a target.
#pragma once

#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Graphic;

// Each tween starts from the value current when it is started, eases out (quadratic) and lands
// exactly on its target once `duration` of game time has passed, not before. Later tweens do
// not cancel earlier ones: every running tween writes each frame in the order they were
// started, so of several on one value the last one started shows. A tween whose target is
// destroyed ends silently.
class Tweens : public EngineModule {
public:
    void scaleTo(GameObject& target, const Vec3& to, float duration);
    void colorTo(Graphic& target, const Vec4& to, float duration);
    int activeCount() const { return static_cast<int>(mScale.size() + mColor.size()); }
    void onAnimate(Engine& engine, float dt) override;

    // The easing curve: 0 at 0, 1 at 1, slowing down towards the end.
    static float easeOutQuad(float t);

private:
    struct ScaleTween {
        ObjectRef target;
        Vec3 from{1.0f}, to{1.0f};
        float duration = 0.0f;
        double startedAt = 0.0;
    };
    struct ColorTween {
        Ref<Graphic> target;
        Vec4 from{1.0f}, to{1.0f};
        float duration = 0.0f;
        double startedAt = 0.0;
    };
    std::vector<ScaleTween> mScale;
    std::vector<ColorTween> mColor;
};

}  // namespace engine
