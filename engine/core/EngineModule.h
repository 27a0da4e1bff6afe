// A subsystem that plugs into fixed points of the frame (scenes, physics, input, tweens, drawing).
#pragma once

namespace engine {

class Engine;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void onFrameBegin(Engine&) {}              // 1: scene loads complete
    virtual void onSimulate(Engine&, float /*dt*/) {}  // 3: after the behaviours' physics step
    virtual void onInput(Engine&) {}                   // 4: queued input is delivered
    virtual void onAnimate(Engine&, float /*dt*/) {}   // 7: value animations advance
    virtual void onDraw(Engine&) {}                    // 9: desktop only
    virtual void onFrameEnd(Engine&) {}                // 10: after destroys took effect
    virtual void onPauseChanged(Engine&, bool /*paused*/) {}  // Engine::setPaused
};

}  // namespace engine
