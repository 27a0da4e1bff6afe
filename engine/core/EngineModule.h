// A subsystem that plugs into fixed points of the frame (scenes, physics, input, tweens, drawing).
#pragma once

namespace engine {

class Component;
class Engine;
class GameObject;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void onFrameBegin(Engine&) {}              // 1: scene loads complete
    virtual void onSimulate(Engine&, float /*dt*/) {}  // 3: after the behaviours' physics step
    virtual void onInput(Engine&) {}                   // 4: queued input is delivered
    virtual void onAnimate(Engine&, float /*dt*/) {}   // 7: value animations advance
    virtual void onDraw(Engine&) {}                    // 9: drawing, where a front end draws
    virtual void onFrameEnd(Engine&) {}                // 10: after destroys took effect
    virtual void onPauseChanged(Engine&, bool /*paused*/) {}  // Engine::setPaused
    // A component was put on an object (live or not yet): lets a module keep the objects that
    // matter to it without walking the hierarchy. Components never leave their object.
    virtual void onComponentAttached(GameObject&, Component&) {}
};

}  // namespace engine
